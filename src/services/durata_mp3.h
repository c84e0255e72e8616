#pragma once
#include <cstdint>
#include <string>

// The length of an audio file in whole seconds (truncated), from ffprobe; 0 on any failure.
int32_t LeggiDurataMp3(const std::string& percorso);
