#pragma once
#include <string>
#include <string_view>
#include <vector>

// Readers of the subtitle file. They never fail on malformed content: what cannot be read
// is skipped.

// A cue of the video: seconds, its text lines joined by LF.
struct TCueSrt {
    double Inizio = 0;
    double Fine = 0;
    std::string Testo;
};
using TArrayCueSrt = std::vector<TCueSrt>;

// The lenient time of the video reader: "." read as ",", the parts split at the first ":",
// the next ":" and the next ","; each part an integer (0 when not one), the last one a decimal
// fraction by its digit count ("00:00:01,5" and "00:00:01,50" are 1.5 s). 0 without all
// three separators.
double SrtTempoToSecondi(std::string_view testo);

// Cues of a text already in UTF-8: blank lines and number lines skipped, a line with "-->"
// opens a cue whose text runs to the next blank line; kept only with end > start and a
// text. File order, nothing sorted or merged.
TArrayCueSrt LeggiCueSrt(std::string_view testo);

// The file read with encoding detection, then LeggiCueSrt; nothing when it cannot be read.
TArrayCueSrt CaricaCueSrtDaFile(const std::string& percorso);

// The strict time of the synced-lyrics panel: at least 12 characters after trimming, the
// fields at the fixed places of "HH:MM:SS,mmm" each a non-negative integer. False (and 0)
// otherwise.
bool LeggiTempoSrt(std::string_view testo, double& secondi);

// A line of the synced-lyrics panel: its start and its text lines joined by " / ".
struct TRigaSrtPannello {
    double Inizio = 0;
    std::string Testo;
};

// The panel's reading of an SRT text: a leading byte-order mark dropped, a line with "-->"
// is a cue when both times read with LeggiTempoSrt, its text the following lines up to the
// first empty one; cues without text are left out.
std::vector<TRigaSrtPannello> LeggiRigheSrtPannello(std::string_view testo);
