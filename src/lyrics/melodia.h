#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

// Lining lyric lines up with the sung melody of the guide channel.

// Times in ms of the guide channel's note-ons, ascending.
using TAttacchiMelodia = std::vector<int64_t>;

// True for a line that is sung, not a title, credit, section mark or closing line.
bool TestoCantatoMelodia(std::string_view testo);

// The start of a line moved onto the first attack from 80 ms before it: unchanged when that
// attack is within 80 ms, more than 3000 ms late, or at or after the limit (the next line).
int64_t AttaccoFraseMelodia(const TAttacchiMelodia& attacchi, int64_t inizio, int64_t limite);
