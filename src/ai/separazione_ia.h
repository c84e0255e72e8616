#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// Which way the engine's vocal separation takes on this machine: the htdemucs model, or,
// with too little memory for it or without it, ffmpeg's centre cancel, which takes out
// everything mixed in the middle (the bass, the kick and the snare as well as the voice).
// The separation program decides; the window asks it before a run, to say so, and the job
// asks it again, to name the step and the run report after what is used.

struct TSceltaSeparazione {
    bool Centro = false;
    std::string Perche;  // why the centre cancel; empty for the model
};

// The "SEPARAZIONE|htdemucs|" or "SEPARAZIONE|centro|<why>" line of the program's answer; the
// model when there is none (an older program, or one that failed).
TSceltaSeparazione SceltaSeparazioneDaUscita(std::string_view uscita);

// Asks the engine's python ("-m demucs.separate --scelta"); the model when it does not
// answer within kAttesaSceltaMs or annulla is set.
inline constexpr uint64_t kAttesaSceltaMs = 20000;
TSceltaSeparazione SceltaSeparazione(const std::string& python, const std::atomic<bool>* annulla = nullptr);

// The name of the way in the step texts: "Demucs", or "cancellazione del centro" /
// "centre cancel" in the interface language.
std::string NomeSeparazione(bool centro);
