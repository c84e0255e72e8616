#pragma once
#include <cstdint>
#include <span>
#include <string>

// Per-channel settings of the channel grid carried into a MIDI file. Each pass writes a new
// temporary file only when something changed; otherwise it returns False and writes nothing.

// guadagni: power ratios per channel (index = channel; missing entries and values <= 0 leave
// the channel alone), applied to controller 7 as their square root and normalised so that no
// channel needs more than 127. semitoni: transposition per channel (limited to -127..127; the
// drum channel never moves); notes that leave 0-127 are dropped and their note-ons counted in
// noteScartate. Prefix "griglia_".
bool AdattaCanaliGrigliaSemitoni(const std::string& nomeIngresso, std::span<const double> guadagni,
                                 std::span<const int32_t> semitoni, std::string& nomeUscita, int32_t& noteScartate);

// The same with the transposition in octaves (each limited to -10..10).
bool AdattaCanaliGriglia(const std::string& nomeIngresso, std::span<const double> guadagni,
                         std::span<const int32_t> ottave, std::string& nomeUscita);

// Forces bank (outside 0-127 taken as 0) and program on one channel, inserting them before
// the channel's first note when no program change comes before it. False at once for a
// channel outside 0-15 or a program outside 0-127.
bool ForzaProgrammaCanale(const std::string& nomeIngresso, int32_t canale, int32_t banco, int32_t programma,
                          std::string& nomeUscita);
