#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The rows of the lyrics-sync window: one per line of the lyrics text and a closing
// "Outro - Fine" row, each opened and closed by the user's key presses against the playing
// audio, exported as SRT or LRC.

struct TRigaSync {
    std::string Testo;
    int64_t Inizio = -1;  // ms; -1 not set
    int64_t Fine = -1;
};
using TRigheSync = std::vector<TRigaSync>;

inline constexpr const char* kRigaOutro = "Outro - Fine";

// One row per line of the text (blank lines too) and the outro row; row 0 starts at 0.
TRigheSync RigheDaTesto(std::string_view testo);

// The timed lines of an LRC text, each running to the next line's start, then the outro row
// (5 s after the last line, not beyond the duration, to the duration or 5 s on). The lines'
// texts go to testi. Empty when no line is timed.
TRigheSync RigheDaLrc(std::string_view testo, int64_t durataMs, std::vector<std::string>& testi);

// A key press at `adesso` ms on row `corrente`: that row closes, the next opens 1 s earlier (the
// outro exactly at the press). Returns the row to bring into view, -1 when nothing changed.
int32_t BattiRiga(TRigheSync& righe, int32_t corrente, int64_t adesso, double durataSec);

// Stop at `adesso` ms with row `corrente` selected: that row closes and the outro runs from
// there to the end of the audio. Returns whether any row changed.
bool FermaSuRiga(TRigheSync& righe, int32_t corrente, int64_t adesso, double durataSec);

// Restart from a clicked row: the row itself when it has a start, else the nearest started row
// above; the rows after it lose their times and it loses its end. Returns the offset in ms;
// riga becomes the row playback restarts from.
int64_t RipartiDaRiga(TRigheSync& righe, int32_t& riga);

// "[mm:ss.cc] text" for a started row, the text alone otherwise.
std::string RigaDisplay(const TRigheSync& righe, int32_t i);

// Milliseconds as an SRT time; 0 or less as "00:00:00,000".
std::string MsToSrtTime(int64_t ms);

// The SRT of the closed rows whose text is not blank, numbered from 1.
std::string TestoSrtSync(const TRigheSync& righe);

// The LRC of the started rows.
std::string TestoLrcSync(const TRigheSync& righe);
