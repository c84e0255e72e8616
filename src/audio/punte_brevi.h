#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/wav.h"

// Asked throughout a run; false cancels it.
using TPunteContinua = std::function<bool()>;
// Receives the report lines (Italian).
using TPunteDiagnosi = std::function<void(const std::string&)>;

// Thrown when the continue callback cancels a run ("Controllo punte interrotto").
class EPunteInterrotte : public std::runtime_error {
public:
    EPunteInterrotte() : std::runtime_error("Controllo punte interrotto") {}
};

// Short-peak control of wind stems (General MIDI programs 56-79): where a wind stem is more
// than 3 dB louder than the sum of the other, non-wind stems in 20 ms windows, for a burst of
// at most 300 ms inside the song, it is turned down by the excess with a smooth envelope and
// the stem file is replaced in place by a 32-bit float copy. The four lists run in parallel
// (more than 2 stems); programmi below 0 mean unknown, fattori are the stems' positive
// manual gains (powers are measured as if they were undone). True when at least one stem
// was replaced. A cancel restores every stem and throws EPunteInterrotte; any other error
// restores every stem, is reported and gives false. No temporary file is left behind.
bool RegolaPunteBrevi(const std::vector<std::string>& stem, const std::vector<int32_t>& programmi,
                      const std::vector<bool>& attivi, const std::vector<double>& fattori,
                      const TPunteContinua& continua, const TPunteDiagnosi& diagnosi);

// The cut envelope in dB (one value per 20 ms window of stem k) of wind stem k against the
// power series of the others: short runs only, held one window early and released by
// e^-0.25 per window. Empty unless k is an active wind stem valid in all three lists; counts
// the kept runs, the largest cut and the seconds in which the cut exceeds 0.1 dB.
void InviluppoPunte(TPunteSerie& inviluppo, int32_t k, const TPunteProfili& potenze,
                    const std::vector<int32_t>& programmi, const std::vector<bool>& attivi, int32_t& eventi,
                    double& taglioMassimo, double& secondi);

// General MIDI programs 56-79: brass, reeds and pipes.
inline bool ProgrammaFiato(int32_t programma) { return programma >= 56 && programma <= 79; }
