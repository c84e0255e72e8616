#pragma once
// What one build of the role map works on: the song's notes with their times in seconds and
// the per-second features of every channel. Shared by the files of the map only.
#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "balance/ruoli_mappa.h"
#include "midi/evento_midi.h"

struct TNotaRuolo {
    int32_t Canale = 0;
    int32_t Nota = 0;
    int32_t Programma = 0;  // the channel's program when the note started
    double Inizio = 0.0;
    double Fine = 0.0;
};

// One channel in one second.
struct TCarattere {
    double TempoNote = 0.0;     // summed sounding time of the notes (overlaps add up)
    double TempoCoperto = 0.0;  // time with at least one note sounding
    int32_t Attacchi = 0;       // notes starting in the second
    int32_t Programma = 0;
    bool ProgrammaNoto = false;
    bool ProgrammiMisti = false;
    std::bitset<128> NotePresenti;
};
using TCaratteri = std::vector<TCarattere>;

// Notes of several channels (guide, drums and effects left out) starting within 25 ms.
struct TAttaccoGruppo {
    double Tempo = 0.0;
    int32_t NotaMedia = 0;
    int32_t Conteggio = 0;
    uint16_t MascheraCanali = 0;
};

struct TAnalisiRuoli {
    int32_t CanaleGuida = -1;
    bool FlagGuida = false;
    int32_t Secondi = 0;  // n
    std::vector<TNotaRuolo> Note;                      // every note, in the order they started
    std::array<std::vector<TNotaRuolo>, 16> NoteCanale;  // notes longer than 0, per channel
    std::array<TCaratteri, 16> Caratteri;
    std::vector<TAttaccoGruppo> Attacchi;

    bool GuidaValida() const { return FlagGuida && CanaleGuida >= 0 && CanaleGuida <= 15; }
};

// The notes of a song sorted in time order and their song length in seconds (the time of the
// last event): sustain pedal, all-notes-off and tempo changes followed.
void LeggiNoteRuoli(const TArrayEventi& eventiOrdinati, uint16_t divisione, std::vector<TNotaRuolo>& note,
                    double& durata);

// Per-second features, phrases (into frasi), covered time and ensemble attacks.
void CalcolaCaratteriRuoli(TAnalisiRuoli& analisi, TFrasiRuoli& frasi);

// The attacks of a channel around one second: its notes starting in [s - 0.25, s + 1.25),
// those within 25 ms of an entry's first note folded into it, at most 32 entries.
struct TFiguraAttacchi {
    double T0 = 1e30;     // start of the first note; 1e30 without notes
    int32_t Voci = 0;     // L, the entries
    int32_t Distinte = 0;  // d, distinct pitches
    int32_t Ambito = 0;   // r, highest minus lowest pitch
    bool Periodica = false;
};
TFiguraAttacchi FiguraAttacchi(const std::vector<TNotaRuolo>& note, int32_t s);

// True when for some lag 2..6 more than 3 pairs a lag apart were compared and at least 80 %
// of them are equal.
bool SequenzaPeriodica(const std::vector<int32_t>& sequenza);

// The phrase of a channel that holds its note starting at t0 (within 1 ms): stepped back
// while the previous note ends at most 0.15 s before the note reached, then forward while
// notes start at most 0.15 s after the phrase end. The index keeps, per note, the first note
// of its backward chain and, per chain start, the phrase end once it was needed.
struct TIndiceFrasi {
    const std::vector<TNotaRuolo>* Note = nullptr;
    std::vector<size_t> Indietro;
    std::vector<double> Avanti;  // NaN until computed
};
TIndiceFrasi IndiceFrasi(const std::vector<TNotaRuolo>& note);
// False when no note starts at t0.
bool FraseDi(TIndiceFrasi& indice, double t0, double& inizio, double& fine);

// E(c, s): the channel takes part in a moving ensemble line around the second.
bool LineaInsieme(const std::vector<TAttaccoGruppo>& attacchi, int32_t canale, int32_t s);

// A(x): a phrase of the guide started at or before x ends within 0.5 s of x.
bool RispondeAllaGuida(const std::vector<TIntervalloFrase>& frasiGuida, double x);

// Every second of every channel classified, then runs of answers and embellishments merged.
void ClassificaRuoli(const TAnalisiRuoli& analisi, const TFrasiRuoli& frasi, TMappaRuoli& mappa);
