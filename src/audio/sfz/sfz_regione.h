#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "audio/sfz/sfz_avvisi.h"
#include "audio/sfz/sfz_testo.h"

// One playable region of a bank with the opcodes the renderer plays, in the bank's units
// (seconds, cents, dB, percent as a 0-1 fraction where noted).

// DAHDSR envelope: times in seconds, sustain as a 0-1 fraction; Profondita in cents for the
// filter and pitch envelopes (unused for the amplitude).
struct TInviluppoSfz {
    double Ritardo = 0.0;
    double Attacco = 0.0;
    double Tenuta = 0.0;
    double Decadimento = 0.0;
    double Sostegno = 0.0;
    double Rilascio = 0.0;
    double Profondita = 0.0;
};

enum class TModoLoopSfz { DalCampione, NoLoop, OneShot, Continuo, Sostenuto };
enum class TFiltroSfz { Nessuno, PassaBasso1, PassaBasso2, PassaBasso4, PassaBasso6 };
enum class TTriggerSfz { Attacco, Rilascio };

struct TRegioneSfz {
    std::string Campione;  // as written, with '/' for '\'
    std::string CartellaPredefinita;
    int LoKey = 0, HiKey = 127, KeyCenter = 60;
    int LoVel = 0, HiVel = 127;
    double Tune = 0.0;  // cents
    int Transpose = 0;
    double Volume = 0.0;       // dB
    double Pan = 0.0;          // -100 .. 100
    double AmpVeltrack = 1.0;  // -1 .. 1
    TInviluppoSfz Amp{0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0};
    TInviluppoSfz Fil;
    TInviluppoSfz Pitch;
    TFiltroSfz Filtro = TFiltroSfz::PassaBasso2;
    std::optional<double> Cutoff;  // Hz; no filter without it
    double Resonance = 0.0;        // dB
    int64_t Offset = 0;
    TModoLoopSfz Loop = TModoLoopSfz::DalCampione;
    std::optional<int64_t> LoopStart, LoopEnd;  // frames, the end included
    TTriggerSfz Trigger = TTriggerSfz::Attacco;
    int SeqLength = 1, SeqPosition = 1;
    double LoRand = 0.0, HiRand = 1.0;
    // Keyswitches: -1 where not given.
    int SwLoKey = -1, SwHiKey = -1;
    int SwLoLast = -1, SwHiLast = -1;  // sw_last sets both
    int SwDown = -1, SwUp = -1, SwPrevious = -1, SwDefault = -1;
    int64_t Gruppo = 0;
    std::optional<int64_t> OffBy;
};

// What the inherited headers of a region convert to. Regions under the same headers start
// from it instead of reading those headers again: a <global> of thousands of opcodes over
// thousands of regions is read once.
struct TEreditatoConvertitoSfz {
    std::array<const TListaOpcodeSfz*, 3> Liste{};
    TRegioneSfz Regione;
    bool Suonabile = true;
    bool Pronto = false;
};

// The region of the opcode list, a later opcode of a name overriding an earlier one. Opcodes
// the renderer does not play and values it cannot read are warnings (one line each); false,
// with a warning, for a region it cannot play at all (no sample, an unplayed trigger).
// `ereditato` is kept by the caller from one region to the next.
bool ConvertiRegioneSfz(const TRegioneTestoSfz& testo, TRegioneSfz& regione, TAvvisiSfz& avvisi,
                        TEreditatoConvertitoSfz& ereditato);
