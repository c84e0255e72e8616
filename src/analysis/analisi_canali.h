#pragma once
#include <array>
#include <cstdint>
#include <string>

// Channel facts read straight from a MIDI file, for every render job.

struct TCanaleInfo {
    bool Usato = false;      // at least one note-on with velocity above 0
    int32_t Programma = -1;  // first program change in file order; -1 none
};

using TCanaliInfoArray = std::array<TCanaleInfo, 16>;
using TPolifoniaCanaliArray = std::array<double, 16>;
using TGainCanaliArray = std::array<double, 16>;

// True when the header could be read. The facts are always reset first, so a failure
// leaves every channel unused and without a program.
bool AnalizzaMidiCanali(const std::string& nomeFile, TCanaliInfoArray& info);

// Per channel, the mean over its note-ons of how many of its notes sound at that moment
// (the new one included), taking events track after track as stored. 1.0 for channels
// without notes and after a failure.
bool CalcolaPolifoniaMediaCanali(const std::string& nomeFile, TPolifoniaCanaliArray& polifonia);

// Gains that bring every used channel's mean velocity towards the average of them all,
// limited to 0.8-1.3 for the drums and 0.7-1.5 for the rest; 1.0 wherever nothing is known.
TGainCanaliArray CalcolaGainNormalizzazioneCanali(const std::string& nomeFile, const TCanaliInfoArray& info);
