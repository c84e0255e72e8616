#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "services/log_diagnosi.h"
#include "balance/controlli_bilanciamento.h"
#include "balance/profilo_loudness.h"
#include "midi/evento_midi.h"

// Level-dip recovery: a part whose channel volume (CC7) or expression (CC11) drops for a long
// stretch while it keeps playing the same notes just as strongly gets its stem lifted back
// there, when the measured drop matches the one the controller predicts. GUI thread only.

using TTempiCali = std::vector<double>;  // seconds

// The song's events, all tracks merged and sorted, with the time of each in seconds.
struct TAnalisiCali {
    TArrayEventi Eventi;
    TTempiCali Tempi;  // same index as Eventi
};

// One lifted stretch (also the segments of part recovery, with the three integers 0).
struct TCaloAudio {
    double Inizio = 0.0;  // s
    double Fine = 0.0;    // s
    double GuadagnoDb = 0.0;
    int32_t Controllo = 0;  // 7 or 11
    int32_t ValorePrima = 0;
    int32_t ValoreDopo = 0;
};
using TCaliAudio = std::vector<TCaloAudio>;  // at most 64 per stem

// The median of this recovery: the middle value, for an even count the mean of the two
// middle values; 0 for none.
double MedianaRecupero(std::vector<double> valori);

// The 0-based channel of a stem whose file name ends (any case) in "_ch" + 1..16 + ".wav";
// -1 otherwise.
int32_t CanaleStemFinale(const std::string& stem);

// Reads and times the MIDI once; false for a missing or unreadable file, a time-code division
// or a format above 1.
bool PreparaAnalisiCali(const std::string& midi, TAnalisiCali& analisi);

// The dips of channel canale (0-based; none for the drums) that the profile confirms.
TCaliAudio RilevaCaliAudio(const TAnalisiCali& analisi, int32_t canale, const TProfiloLoudness& profilo);

// The ffmpeg "volume" filter that ramps each dip up over 1 s from its start to its end.
std::string EspressioneRecuperoCali(const TCaliAudio& cali);

// Lifts the dips of every stem in place (one ffmpeg at once per stem with dips, stopped on a
// cancel) and replaces the loudness and profile of every rewritten stem with a new measure.
// Nothing without a readable MIDI. Throws what AttendiGuadagnoWav throws.
void RecuperoCaliCanali(const std::vector<std::string>& stem, const std::string& midi, std::vector<double>& lufs,
                        TProfiliLoudness& profili, const TControlliBilanciamento& controlli);

// The GM program of the stem's channel from the grid's description cell, -1 when the grid
// (which may be null) gives none or the stem is the drum stem.
int32_t ProgrammaStemGriglia(const std::string& wav, const TTestiGriglia* griglia);

// The SoundFont compensation in dB of the stem's program; 0 with balancing off or no grid.
double CompensazioneStemGriglia(const std::string& wav, const TTestiGriglia* griglia);
