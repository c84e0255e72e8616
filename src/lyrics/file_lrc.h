#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/file_srt.h"

// The synchronised-lyrics file (".lrc"): one "[MM:SS.cc]text" line per timed lyric line,
// minutes not wrapped at 60, no header tags and no end marker.

// Milliseconds with the hundredths truncated (the lyrics-sync window); negative as 0.
std::string MsToLrcTime(int64_t ms);

// Seconds rounded to whole hundredths, ties to even (the lyrics editor); negative as 0.
std::string TempoLrc(double secondi);

struct TRigaLrcMs {
    int64_t Inizio = -1;  // ms; below 0 = not set
    std::string Testo;
};

struct TRigaLrcSecondi {
    double Inizio = 0;
    std::string Testo;
};

// The lyrics-sync window's file: every row whose start is set, its text unchanged.
std::string TestoLrcDaMs(const std::vector<TRigaLrcMs>& righe);

// The lyrics editor's file: every line whose text is not empty after trimming, trimmed.
std::string TestoLrcDaSecondi(const std::vector<TRigaLrcSecondi>& righe);

// One line as the lyrics-sync window reads it: trimmed, longer than 7 characters, "[" first,
// the first "]" beyond position 5, inside it "minutes:seconds.fraction" with whole
// non-negative minutes and seconds and up to three fraction digits (tenths, hundredths or
// milliseconds); only the first tag is read, the rest trimmed is the text. False when the
// line is not a timed line.
bool LeggiRigaLrcSync(std::string_view riga, int64_t& ms, std::string& testo);

// One line as the AI tool reads it: trimmed, at least 8 characters, "[" first, the first "]"
// at position 6 or later, a ":" at position 2 or later of the tag; minutes and up to 20
// characters of seconds read as decimal numbers ("," or "."), neither negative; the text
// after "]" trimmed and not empty. The caller then mends its apostrophes.
bool LeggiRigaLrcInventa(std::string_view riga, double& secondi, std::string& testo);

// The cues of the SRT made from LRC lines (starts in seconds, file order): each runs to the
// next line's start, the last one for 4 s; a start not before its end lasts 1 s.
std::vector<TCueMs> CueDaRigheLrc(const std::vector<TRigaLrcSecondi>& righe);
