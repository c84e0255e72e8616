#pragma once
#include <array>
#include <cstdint>
#include <vector>

// The pitch estimator of the tuning checks and the reductions of its window results. A probe
// note is decoded to 16 kHz mono and measured in 2048-sample windows by a normalised
// difference function (lags 1..800), refined over up to four periods.

// Mono samples scaled to -1..1 (16-bit values divided by 32768).
using TCampioniTune = std::vector<double>;
// Deviations in cents, 1200 x log2(measured / expected): positive means sharp.
using TScartiTune = std::vector<double>;

inline constexpr int32_t kCampioniFinestraTune = 2048;
inline constexpr int32_t kRitardoMassimoTune = 800;
inline constexpr int32_t kFrequenzaTune = 16000;

// d(t) = sum over the window of (x[i] - x[i + t])^2 for t = 0..800 (d[0] = 0).
using TDifferenzeTune = std::array<double, kRitardoMassimoTune + 1>;

// F0 in Hz of the window of 2048 samples from `inizio`. True when a pitch between 40 and
// 2000 Hz was found; false for any other rate than 16000, a window that does not have 800
// more samples after it, silence or no clear period (f0 then keeps what was computed, 0 when
// nothing was). d(t) comes from one FFT cross-correlation and prefix sums of squares.
bool StimaFrequenza(const TCampioniTune& campioni, int32_t frequenza, int32_t inizio, double& f0);

// The search on a window's difference function: normalisation, first dip under 0.1 from lag
// 8, the walk to its bottom, parabolic refinement and the multi-period refinement.
bool FrequenzaDaDifferenze(const TDifferenzeTune& d, int32_t frequenza, double& f0);

// The stable centre of the 13 window deviations of one probe: a trimmed mean, when the
// values are enough, finite, within 100 cents, without drift and tightly grouped.
bool CentroStabile(const TScartiTune& scarti, double& centro);

// One common correction (the rounded, negated median) of at least `minimo` deviations that
// lie within 3 cents of each other and between 5 and 35 cents off.
bool CorrezioneStabileMin(const TScartiTune& scarti, int32_t& correzione, int32_t minimo);
