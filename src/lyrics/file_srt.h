#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The subtitle file (".srt"): numbered blocks of a number line, "start --> end", one text
// line and an empty line. Times are written "HH:MM:SS,mmm" with hours not wrapped at 24.

// Milliseconds as an SRT time; negative values as "00:00:00,000".
std::string TempoSrt(int64_t ms);

// Seconds as an SRT time: rounded to the nearest millisecond (ties to even); negative as 0.
std::string TempoSrtDaSecondi(double secondi);

struct TCueMs {
    int64_t Inizio = 0;  // ms
    int64_t Fine = 0;    // ms
    std::string Testo;   // one line
};

// The whole file text, cues numbered 1, 2, ... in order; every line ends with LF.
std::string TestoSrt(const std::vector<TCueMs>& cue);
