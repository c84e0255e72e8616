#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "audio/sfz/render_sfz.h"
#include "support/file_temp.h"
#include "support/traccia_grezza.h"

// Banks, samples and songs for the renderer's tests, and the measures read back from a
// render: pitch by zero crossings, RMS level, onset.

namespace sfz_prova {

constexpr double kAmpiezza = 0.5;          // every test sine
constexpr double kRmsPieno = 0.35355339;   // its RMS at unity gain
constexpr uint32_t kFrequenzaCampioni = 44100;
constexpr uint32_t kFrequenzaUscita = 48000;

// One sine sample file (WAV 32-bit float unless the name ends in .flac or .ogg); a second
// frequency for a stereo right channel; a smpl loop of frames [inizio, fine], fine included.
struct TCampioneProva {
    std::string Nome;
    double Hz = 440.0;
    double Secondi = 2.0;
    double HzDestro = 0.0;
    std::optional<std::pair<uint32_t, uint32_t>> Loop = std::nullopt;
    double HzSecondaMeta = 0.0;  // the second half at another pitch
    uint32_t Frequenza = kFrequenzaCampioni;
};
void ScriviCampione(const CartellaTest& dir, const TCampioneProva& c);

// 480 ticks per quarter at 120 bpm: this many ticks a second.
constexpr int64_t kTickSecondo = 960;
inline int64_t T(double secondi) { return static_cast<int64_t>(secondi * kTickSecondo + 0.5); }

// A one-track file at 480 ticks per quarter: channel 1 volume at 127 at tick 0, the events,
// and the end of track at `fine` seconds.
Bytes Canzone(std::vector<TEventoGrezzo> eventi, double fine);

struct TRender {
    TRisultatoRenderSfz Risultato;
    std::vector<float> Sinistro, Destro;
    std::vector<std::string> Avvisi;
};
// Renders in-process with the bank text written to dir/"banco.sfz" and the song to
// dir/"canzone.mid", into dir/"uscita.wav", then reads the WAV back.
TRender Rendi(const CartellaTest& dir, const std::string& sfz, const Bytes& midi, bool fineTraccia = true);
void LeggiStereo(const std::string& wav, std::vector<float>& sinistro, std::vector<float>& destro);

// Between the seconds da and a of one channel at the output rate.
double FrequenzaStimata(const std::vector<float>& x, double da, double a);
double Rms(const std::vector<float>& x, double da, double a);
// The pitch of each period of a sine-like signal between da and a (by its rising zero
// crossings): the period's middle in seconds and its frequency.
std::vector<std::pair<double, double>> TracciaAltezza(const std::vector<float>& x, double da, double a);
// The first frame after `da` seconds whose magnitude passes the threshold, in seconds; -1
// when none does.
double Inizio(const std::vector<float>& x, double da, double soglia);

}  // namespace sfz_prova
