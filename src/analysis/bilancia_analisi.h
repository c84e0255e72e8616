#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The analysis behind the level balance factors, on a Standard MIDI File in memory.

struct TBilanciaRisultato {
    int64_t LunghezzaSegmento = 0;  // division x 8 ticks; 0 when nothing was analysed
    double FattoreBatteria = 1.0;
    std::array<double, 16> FattoriTappeto;
    std::array<std::vector<float>, 16> FattoriSegmento;  // none for the drums

    TBilanciaRisultato() { FattoriTappeto.fill(1.0); }
};

// The channels that never serve as references: the song's guide and the second muted guide.
struct TGuideBilancia {
    int32_t Guida = -1;
    int32_t GuidaMutata2 = -1;
};

// False, with a neutral result, for data that is not a Standard MIDI File or a song of more
// than 20000 segments.
bool AnalizzaBilanciaLivelli(std::span<const uint8_t> file, const TGuideBilancia& guide, TBilanciaRisultato& esito);

// The median: the middle value, or the mean of the two middle values; 0 for no values.
double MedianaBilancia(std::vector<double> valori);
