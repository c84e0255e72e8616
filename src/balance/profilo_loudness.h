#pragma once
#include <string>
#include <vector>

// One value per 100 ms window of a stem: element k belongs to the time (k + 1) x 0.1 s. A
// measured series holds ffmpeg's momentary loudness in LUFS, with -120 for a window that got
// no value while a later one did; a gain curve holds dB. Empty: nothing measured. At most
// kMaxFinestreProfilo elements (200,000 s).
using TProfiloLoudness = std::vector<double>;
// One series per stem, in the order of the stem list.
using TProfiliLoudness = std::vector<TProfiloLoudness>;

inline constexpr size_t kMaxFinestreProfilo = 2000001;
// The value of a window that ffmpeg skipped.
inline constexpr double kLoudnessFinestraVuota = -120.0;

// Adds the window of one ebur128 log line ("t: <seconds> ... M: <LUFS> ...") to the series,
// growing it with -120 up to that window; a later line for the same window wins. Lines
// without both numbers, with a value that is not finite, a time outside 0..200,000 s or a
// window outside the series' limit leave it unchanged.
void AggiungiProfiloLoudness(const std::string& riga, TProfiloLoudness& profilo);
