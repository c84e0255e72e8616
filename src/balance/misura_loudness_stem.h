#pragma once
#include <string>
#include <system_error>
#include <vector>

#include "balance/profilo_loudness.h"

// Integrated loudness and 100 ms momentary profile of every stem of a list; unchanged stems
// come from the run's loudness cache. A WAV is measured in this process (MisuraEbur128, the
// same figures as ffmpeg's ebur128 filter), as many at once as NumeroCoreFisici; a file it
// cannot read gets one ffmpeg EBU R128 run ("aresample=48000,ebur128", one thread each), as
// many at once, each started through the process-launch lock. GUI thread only (it pumps the
// UI while it waits); callers never run two measurements at once.

// Element i of lufs and of profili (exactly one value and one series per file) belong to
// file i. -999 with an empty series: a missing file or a start that failed (neither is
// cached); -999 with what was printed: no summary from ffmpeg (cached as it is). Silence
// measures -70. Logs "loudness: <hits> di <n> file dalla cache (non cambiati)" when any file
// came from the cache, also when an exception leaves the call.
void MisuraLoudnessParallela(const std::vector<std::string>& file, std::vector<double>& lufs,
                             TProfiliLoudness& profili);

// A stem accepted while other channels still render may be measured early, on a thread of its
// own: MisuraLoudnessParallela then takes that measure over as its own (it is neither logged
// nor counted as a cache hit) while the file is still the one measured (its cache key), and
// measures the file afresh otherwise. A file followed while it was written (SeguiMisuraLoudness
// below) gets the measure taken then. Nothing for a file that is no regular file, that the
// cache holds or that is being measured already. GUI thread only.
void AnticipaMisuraLoudness(const std::string& file);

// A stem a renderer has started to write may be measured as it grows (TMisuraInScrittura), on
// a thread of its own: AnticipaMisuraLoudness, once the render is accepted, makes that measure
// the file's early measure when it is the measure of the file as written, and measures the
// file then otherwise. Nothing for a file already followed. GUI thread only.
void SeguiMisuraLoudness(const std::string& file);
bool MisuraLoudnessSeguita(const std::string& file);

// Renames a file on the same file system (std::filesystem::rename, its failure in Errore);
// a file measured early keeps its early measure under the new name while it is the file
// measured (the same size, time and inode). A measure of it still running is waited for
// first, while the UI is pumped. GUI thread only.
void RinominaFileMisurato(const std::string& Da, const std::string& A, std::error_code& Errore);

// How many of the early measures still run.
size_t MisureLoudnessAnticipateInCorso();

// Stops the measures of files being written and waits for the early measures nobody took and
// forgets them, when the run that started them ends, however it ends.
class TFineMisureLoudnessAnticipate {
public:
    TFineMisureLoudnessAnticipate() = default;
    ~TFineMisureLoudnessAnticipate();
    TFineMisureLoudnessAnticipate(const TFineMisureLoudnessAnticipate&) = delete;
    TFineMisureLoudnessAnticipate& operator=(const TFineMisureLoudnessAnticipate&) = delete;
};

// The integrated loudness and the window series of one ebur128 run's whole output: every
// line feeds the series; the loudness is the summary line's as LeggiIntegratoEbur128 reads
// it, -999 when there is none or its value is no finite number.
void LeggiMisuraEbur128(const std::string& uscita, double& lufs, TProfiloLoudness& profilo);
