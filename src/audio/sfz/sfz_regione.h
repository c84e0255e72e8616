#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "audio/sfz/sfz_avvisi.h"
#include "audio/sfz/sfz_opcode.h"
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
// The waves of lfoN_wave, in its numbering.
enum class TFormaLfoSfz : uint8_t { Triangolo, Seno, Impulso75, Quadra, Impulso25, Impulso12, DenteSu, DenteGiu };

// One LFO and what it moves: depths in cents (pitch, cutoff) and dB (volume).
struct TLfoSfz {
    double Frequenza = 0.0;  // Hz
    double Ritardo = 0.0, Dissolvenza = 0.0;  // seconds
    TFormaLfoSfz Forma = TFormaLfoSfz::Seno;
    double Pitch = 0.0, Volume = 0.0, Cutoff = 0.0;
};
// The three LFOs of SFZ v1 come first; lfoN_ of SFZ v2 is Lfo[kLfoV1 + N - 1].
constexpr size_t kLfoPitch = 0, kLfoAmp = 1, kLfoFil = 2, kLfoV1 = 3;
constexpr int kMassimoLfoV2 = 8;

// What a controller moves, by its value as a 0-1 fraction times the opcode's amount.
enum class TBersaglioCcSfz : uint8_t {
    Volume, Pan, Cutoff, Pitch,                                        // while the note plays
    AmpRitardo, AmpAttacco, AmpTenuta, AmpDecadimento, AmpSostegno, AmpRilascio,  // at its start
    LfoPitch, LfoVolume, LfoCutoff,                                    // the depth of LFO Lfo
};
struct TModulazioneCcSfz {
    int Cc = 0;  // 0-127, or kCcVelocitaSfz / kCcTastoSfz
    TBersaglioCcSfz Bersaglio = TBersaglioCcSfz::Volume;
    uint8_t Lfo = 0;
    double Quantita = 0.0;  // in the target's unit (seconds, cents, dB, a fraction)
};

struct TRegioneSfz {
    std::string Campione;  // as written, with '/' for the backslash
    std::string CartellaPredefinita;
    int LoKey = static_cast<int>(PredefinitoSfz("lokey")), HiKey = static_cast<int>(PredefinitoSfz("hikey"));
    int KeyCenter = static_cast<int>(PredefinitoSfz("pitch_keycenter"));
    int LoVel = static_cast<int>(PredefinitoSfz("lovel")), HiVel = static_cast<int>(PredefinitoSfz("hivel"));
    int LoChan = static_cast<int>(PredefinitoSfz("lochan")), HiChan = static_cast<int>(PredefinitoSfz("hichan"));
    double Tune = PredefinitoSfz("tune");  // cents
    int Transpose = static_cast<int>(PredefinitoSfz("transpose"));
    double PitchKeytrack = PredefinitoSfz("pitch_keytrack");  // cents per key
    double PitchVeltrack = PredefinitoSfz("pitch_veltrack");  // cents at velocity 127
    double PitchRandom = PredefinitoSfz("pitch_random");      // cents either way, at most
    double Volume = PredefinitoSfz("volume");                 // dB
    double Pan = PredefinitoSfz("pan");                       // -1 .. 1
    double AmpVeltrack = PredefinitoSfz("amp_veltrack");      // -1 .. 1
    TInviluppoSfz Amp{PredefinitoSfz("ampeg_delay"),   PredefinitoSfz("ampeg_attack"),
                      PredefinitoSfz("ampeg_hold"),    PredefinitoSfz("ampeg_decay"),
                      PredefinitoSfz("ampeg_sustain"), PredefinitoSfz("ampeg_release"), 0.0};
    TInviluppoSfz Fil{PredefinitoSfz("fileg_delay"),   PredefinitoSfz("fileg_attack"),
                      PredefinitoSfz("fileg_hold"),    PredefinitoSfz("fileg_decay"),
                      PredefinitoSfz("fileg_sustain"), PredefinitoSfz("fileg_release"),
                      PredefinitoSfz("fileg_depth")};
    TInviluppoSfz Pitch{PredefinitoSfz("pitcheg_delay"),   PredefinitoSfz("pitcheg_attack"),
                        PredefinitoSfz("pitcheg_hold"),    PredefinitoSfz("pitcheg_decay"),
                        PredefinitoSfz("pitcheg_sustain"), PredefinitoSfz("pitcheg_release"),
                        PredefinitoSfz("pitcheg_depth")};
    std::vector<TLfoSfz> Lfo = std::vector<TLfoSfz>(kLfoV1);
    std::vector<TModulazioneCcSfz> Modulazioni;
    TFiltroSfz Filtro = TFiltroSfz::PassaBasso2;
    std::optional<double> Cutoff;  // Hz; no filter without it
    double Resonance = PredefinitoSfz("resonance");  // dB
    int64_t Offset = 0;
    std::optional<int64_t> End;  // the last frame played; -1: the region is silent
    int64_t Count = 0;           // plays of the whole sample; 0: not given
    int64_t LoopCount = 0;       // rounds of the loop; 0: endless
    TModoLoopSfz Loop = TModoLoopSfz::DalCampione;
    std::optional<int64_t> LoopStart, LoopEnd;  // frames, the end included
    TTriggerSfz Trigger = TTriggerSfz::Attacco;
    int SeqLength = 1, SeqPosition = 1;
    double LoRand = PredefinitoSfz("lorand"), HiRand = PredefinitoSfz("hirand");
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
