#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The General MIDI vocabulary: program names in Italian and the 15 instrument families.

extern const std::array<std::string_view, 128> GMInstrumentNames;

// The name of a program 0-127; "" for any other value.
std::string NomeStrumentoGM(int32_t programma);

// Program div 8 up to 79 (reeds and pipes 64-79 share family 8), one less from 80 on;
// -1 outside 0-127, so also for a channel without a program.
int32_t FamigliaStrumentoGM(int32_t programma);

// Level factor 0.9-1.0 for a channel's mean polyphony: dense chords are turned down a little.
double GainDaPolifonia(double polifoniaMedia);
