#pragma once
#include <optional>
#include <string_view>

// Opcode values of an SFZ bank. Numbers are read with "." whatever the locale; a number may
// carry trailing text (players accept "0.5s"), which is dropped.

std::optional<double> LeggiNumeroSfz(std::string_view testo);
std::optional<long long> LeggiInteroSfz(std::string_view testo);

// A MIDI key 0-127 as a number or a note name: a letter a-g, an optional '#' or 'b', an octave
// from -1 to 9, with c4 = 60 (c-1 = 0). A number may also be -1, which banks write for "no
// key" (a region that no note starts). Nothing for anything else.
std::optional<int> LeggiNotaSfz(std::string_view testo);
