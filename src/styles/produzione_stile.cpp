#include "styles/produzione_stile.h"

#include <algorithm>
#include <cmath>

#include "audio/stato_mixer.h"
#include "platform/formato_numeri.h"

namespace {

struct TProfiloStile {
    double Threshold;
    double Rapporto;  // ratio = 1 + Rapporto x k
    int32_t Attacco;
    int32_t Rilascio;
    int32_t Knee;
    bool Limitatore;
    double Sfumata;  // fade = max(SfumataMin, Sfumata x k); 0 = none
    double SfumataMin;
    double Riverbero;  // multiplier = 1 + Riverbero x k (style 1 has its own rule)
    double LRA;
    std::array<double, 7> BandeA, BandeB;
    double LatoA, LatoB, Margine;
};

constexpr std::array<double, 7> B7(double a, double b, double c, double d, double e, double f, double g) {
    return {a, b, c, d, e, f, g};
}

// Values found by comparing each genre's renders with reference recordings.
const TProfiloStile kProfili[kNumeroStili] = {
    {0.1, 1.0, 20, 250, 6, false, 6, 3, 0.3, 5.0, B7(-5.6, -7.5, -11.1, -18.5, -28.3, -33.7, -29.3),
     B7(-5.6, -7.5, -11.1, -18.5, -28.3, -33.7, -29.3), -8.9, -8.9, 1.5},
    {0.13, 2.3, 5, 80, 2, false, 0, 0, -0.4, 8.9, B7(-5.9, -9.1, -14.7, -15.5, -21.5, -24.5, -25.1),
     B7(-4.2, -8.0, -10.2, -14.6, -19.7, -22.4, -24.8), -12.3, -9.4, 0.75},
    {0.12, 0.6, 15, 200, 4, true, 0, 0, 0.1, 5.1, B7(-4.5, -10.0, -13.6, -13.5, -20.4, -25.9, -31.9),
     B7(-4.4, -9.6, -11.3, -12.8, -19.6, -24.1, -25.8), -14.7, -9.4, 0.75},
    {0.12, 0.6, 10, 150, 4, true, 0, 0, 0, 7.0, B7(-9.5, -11.8, -9.4, -6.7, -13.2, -19.7, -22.1),
     B7(-9.5, -11.8, -9.4, -6.7, -13.2, -19.7, -22.1), -6.7, -6.7, 1.5},
    {0.12, 0.6, 10, 150, 4, true, 0, 0, 0, 13.5, B7(-6.0, -9.8, -11.4, -9.9, -13.9, -19.4, -25.0),
     B7(-6.0, -9.8, -11.4, -9.9, -13.9, -19.4, -25.0), -8.0, -8.0, 1.5},
    {0.12, 1.2, 8, 100, 3, false, 0, 0, 0, 5.1, B7(-6.0, -9.6, -10.9, -9.9, -18.0, -24.3, -30.5),
     B7(-6.0, -9.6, -10.9, -9.9, -18.0, -24.3, -30.5), -11.2, -11.2, 1.5},
    {0.1, 0.8, 20, 250, 6, false, 5, 3, 0.2, 6.0, B7(-7.4, -7.7, -8.8, -11.5, -19.9, -24.4, -28.3),
     B7(-7.4, -7.7, -8.8, -11.5, -19.9, -24.4, -28.3), -7.7, -7.7, 1.5},
    {0.1, 1.0, 10, 120, 4, false, 0, 0, 0, 4.5, B7(-7.1, -6.6, -12.3, -12.2, -18.6, -22.9, -27.0),
     B7(-7.1, -6.6, -12.3, -12.2, -18.6, -22.9, -27.0), -14.4, -14.4, 1.5},
    {0.1, 0.5, 25, 300, 6, false, 4, 2, 0.2, 13.7, B7(-8.5, -8.6, -7.8, -10.2, -17.5, -22.0, -30.2),
     B7(-8.5, -8.6, -7.8, -10.2, -17.5, -22.0, -30.2), -4.4, -4.4, 1.5},
    {0.1, 0.5, 25, 300, 6, false, 4, 2, 0.1, 8.4, B7(-8.2, -7.2, -7.8, -11.8, -28.3, -35.3, -38.3),
     B7(-8.2, -7.2, -7.8, -11.8, -28.3, -35.3, -38.3), -4.9, -4.9, 1.5},
    {0.1, 0.6, 20, 250, 6, false, 4, 2, 0.15, 7.5, B7(-14.2, -8.0, -7.1, -9.0, -15.4, -24.9, -32.0),
     B7(-14.2, -8.0, -7.1, -9.0, -15.4, -24.9, -32.0), -5.2, -5.2, 1.5},
    {0.1, 0.8, 15, 200, 6, false, 4, 2, 0.05, 4.2, B7(-3.9, -10.4, -11.2, -12.6, -25.2, -27.1, -30.1),
     B7(-3.9, -10.4, -11.2, -12.6, -25.2, -27.1, -30.1), -14.6, -14.6, 1.5},
    {0.1, 0.8, 10, 150, 6, false, 4, 2, 0.1, 8.7, B7(-4.5, -11.6, -12.0, -13.7, -18.6, -20.9, -27.9),
     B7(-4.5, -11.6, -12.0, -13.7, -18.6, -20.9, -27.9), -21.4, -21.4, 1.5},
    {0.1, 0.9, 12, 180, 6, false, 4, 2, 0.1, 5.1, B7(-4.4, -10.9, -10.4, -14.1, -22.5, -24.6, -25.8),
     B7(-4.4, -10.9, -10.4, -14.1, -22.5, -24.6, -25.8), -10.5, -10.5, 1.5},
    {0.1, 0.7, 10, 150, 6, false, 4, 2, 0.1, 9.5, B7(-4.7, -10.3, -10.4, -13.3, -17.9, -20.6, -25.8),
     B7(-4.7, -10.3, -10.4, -13.3, -17.9, -20.6, -25.8), -7.8, -7.8, 1.5},
    {0.1, 0.6, 15, 200, 6, false, 4, 2, 0.12, 6.6, B7(-7.2, -9.3, -10.2, -11.1, -14.2, -17.1, -17.8),
     B7(-7.2, -9.3, -10.2, -11.1, -14.2, -17.1, -17.8), -7.2, -7.2, 1.5},
};

std::string Soglia(double t) {
    return platform::FormatFloat("0.##", t);
}

std::string CatenaCompressore(const TProfiloStile& p, double k) {
    std::string c = "acompressor=threshold=" + Soglia(p.Threshold) +
                    ":ratio=" + FormatoProduzione(1.0 + p.Rapporto * k) + ":attack=" + std::to_string(p.Attacco) +
                    ":release=" + std::to_string(p.Rilascio) + ":knee=" + std::to_string(p.Knee) + ":makeup=1";
    if (p.Limitatore) {
        const double limite = std::clamp(std::pow(10.0, -3.0 * k / 20.0), 0.5, 1.0);
        c += ",alimiter=limit=" + FormatoProduzione(limite) + ":attack=2:release=80:level=disabled:asc=1";
    }
    return c;
}

}  // namespace

std::string FormatoProduzione(double valore) {
    return platform::FormatFloat("0.00", valore);
}

void ImpostaFasceProfiloStile(const std::array<double, 7>& A, const std::array<double, 7>& B, double a, double b,
                              double margine) {
    for (size_t i = 0; i < 7; ++i) {
        StatoAudioMixer.Interruttori.MixStileBandeMin[i] = A[i] - margine;
        StatoAudioMixer.Interruttori.MixStileBandeMax[i] = B[i] + margine;
    }
    StatoAudioMixer.Interruttori.MixStileLatiMin = a - margine;
    StatoAudioMixer.Interruttori.MixStileLatiMax = b + margine;
}

void ImpostaProduzioneStile(const TSceltaStile& scelta) {
    TInterruttoriMixer& m = StatoAudioMixer.Interruttori;
    m.MixStileCompressore.clear();
    m.MixStileSfumata = 0.0;
    m.MixStileRiverbero = 1.0;
    m.MixStileProfilo = false;
    if (scelta.Stile < 0 || scelta.Stile >= kNumeroStili || !scelta.Produzione) return;
    const double k = std::clamp(scelta.Intensita, 0, 100) / 70.0;
    if (k == 0.0) return;
    const TProfiloStile& p = kProfili[scelta.Stile];
    m.MixStileCompressore = CatenaCompressore(p, k);
    m.MixStileSfumata = p.Sfumata > 0.0 ? std::max(p.SfumataMin, p.Sfumata * k) : 0.0;
    m.MixStileRiverbero = scelta.Stile == 1 ? std::max(0.4, 1.0 - 0.4 * k) : 1.0 + p.Riverbero * k;
    m.MixStileLRA = p.LRA;
    m.MixStileAttacco = p.Attacco;
    m.MixStileRilascio = p.Rilascio;
    ImpostaFasceProfiloStile(p.BandeA, p.BandeB, p.LatoA, p.LatoB, p.Margine);
    m.MixStileProfilo = true;
    m.MixStileForza = std::clamp(scelta.Intensita / 70.0, 0.0, 1.3);
}
