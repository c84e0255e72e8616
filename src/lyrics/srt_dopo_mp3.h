#pragma once
#include <cstdint>
#include <string>

// After an MP3 has been made from a MIDI: the same-name SRT from the MIDI's lyrics (asking
// before an existing one is replaced), with its word-timing, alignment and title files.
// Returns the status line for the export's final message. canaleGuida is 0-based, -1 when
// none.
std::string SrtAutomaticoDopoMp3(const std::string& nomeMidi, const std::string& nomeMp3, int32_t canaleGuida);
