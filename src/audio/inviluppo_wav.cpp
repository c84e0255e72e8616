#include "audio/inviluppo_wav.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "audio/wav_scrittura.h"
#include "platform/arrotonda.h"
#include "platform/unita.h"

int64_t FramePerFinestra(uint32_t frequenza, double finestraMs) {
    return std::max<int64_t>(platform::Arrotonda(frequenza * finestraMs / 1000.0), 1);
}

void ScriviWavConInviluppo(TWav& sorgente, const std::string& destinazione, int64_t framePerFinestra,
                           const TPunteSerie& inviluppo, double segno, const std::function<void()>& prima,
                           const char* messaggioIncompleto) {
    TScrittoreWavFloat uscita(destinazione, sorgente.Canali(), sorgente.Frequenza(), sorgente.NumFrame());
    const size_t canali = sorgente.Canali();
    TPunteSerie blocco;
    std::vector<float> scritti;
    int64_t contati = 0;
    for (size_t i = 0;; ++i) {
        if (prima) prima();
        const int32_t letti = sorgente.Leggi(static_cast<int32_t>(framePerFinestra), blocco);
        if (letti == 0) break;
        if (i >= inviluppo.size()) throw std::runtime_error(messaggioIncompleto);
        const double g0 = inviluppo[i];
        const double g1 = inviluppo[std::min(i + 1, inviluppo.size() - 1)];
        scritti.resize(blocco.size());
        for (int32_t j = 0; j < letti; ++j) {
            // t runs over the full window length, also in a shorter last block.
            const double t = static_cast<double>(j) / static_cast<double>(framePerFinestra);
            const double fattore = platform::GuadagnoDaDb(segno * (g1 * t + (1.0 - t) * g0));
            for (size_t c = 0; c < canali; ++c) {
                const size_t k = static_cast<size_t>(j) * canali + c;
                scritti[k] = static_cast<float>(blocco[k] * fattore);
            }
        }
        uscita.Scrivi(scritti);
        contati += letti;
    }
    if (contati != sorgente.NumFrame()) throw std::runtime_error("Durata WAV alterata");
    uscita.Chiudi();
}
