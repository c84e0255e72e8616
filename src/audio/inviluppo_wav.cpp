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

namespace {

// The gains of one window, frame by frame; kept while the next window has the same two ends
// (a flat or capped stretch of the envelope), so pow runs once per distinct ramp.
class TRampaGuadagno {
public:
    TRampaGuadagno(int64_t framePerFinestra, double segno) : Frame_(framePerFinestra), Segno_(segno) {}

    const std::vector<double>& Per(double g0, double g1, int32_t letti) {
        if (!Fattori_.empty() && g0 == G0_ && g1 == G1_ && static_cast<int32_t>(Fattori_.size()) >= letti) {
            return Fattori_;
        }
        G0_ = g0;
        G1_ = g1;
        Fattori_.resize(static_cast<size_t>(letti));
        for (int32_t j = 0; j < letti; ++j) {
            // t runs over the full window length, also in a shorter last block.
            const double t = static_cast<double>(j) / static_cast<double>(Frame_);
            Fattori_[static_cast<size_t>(j)] = platform::GuadagnoDaDb(Segno_ * (g1 * t + (1.0 - t) * g0));
        }
        return Fattori_;
    }

private:
    int64_t Frame_;
    double Segno_;
    double G0_ = 0;
    double G1_ = 0;
    std::vector<double> Fattori_;
};

}  // namespace

void ScriviWavConInviluppo(TWav& sorgente, const std::string& destinazione, int64_t framePerFinestra,
                           const TPunteSerie& inviluppo, double segno, const std::function<void()>& prima,
                           const char* messaggioIncompleto) {
    TScrittoreWavFloat uscita(destinazione, sorgente.Canali(), sorgente.Frequenza(), sorgente.NumFrame());
    const size_t canali = sorgente.Canali();
    TPunteSerie blocco;
    std::vector<float> scritti;
    TRampaGuadagno rampa(framePerFinestra, segno);
    int64_t contati = 0;
    for (size_t i = 0;; ++i) {
        if (prima) prima();
        const int32_t letti = sorgente.Leggi(static_cast<int32_t>(framePerFinestra), blocco);
        if (letti == 0) break;
        if (i >= inviluppo.size()) throw std::runtime_error(messaggioIncompleto);
        const std::vector<double>& fattori =
            rampa.Per(inviluppo[i], inviluppo[std::min(i + 1, inviluppo.size() - 1)], letti);
        scritti.resize(blocco.size());
        for (int32_t j = 0; j < letti; ++j) {
            const double fattore = fattori[static_cast<size_t>(j)];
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
