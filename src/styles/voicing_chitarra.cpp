#include "styles/voicing_chitarra.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<int32_t, 6> kCorde = {40, 45, 50, 55, 59, 64};  // E2 A2 D3 G3 B3 E4
constexpr int32_t kMuta = -1;

using TTasti = std::array<int32_t, 6>;

struct TRicerca {
    std::array<bool, 12> Classi{};
    int32_t Seconda = -1;
    int32_t CordaBasso = 0;
    TTasti Tasti{};
    TTasti Migliore{};
    int32_t Punteggio = 0;
    bool Trovata = false;
};

bool Suonabile(const TTasti& t) {
    int32_t suonano = 0, minimo = 99, massimo = -1, premute = 0;
    for (int32_t f : t) {
        if (f == kMuta) continue;
        ++suonano;
        if (f > 0) {
            ++premute;
            minimo = std::min(minimo, f);
            massimo = std::max(massimo, f);
        }
    }
    if (suonano < 4) return false;
    if (premute > 0 && massimo - minimo > 3) return false;
    int32_t sulMinimo = 0;
    for (int32_t f : t) sulMinimo += f == minimo;
    const int32_t dita = sulMinimo >= 2 ? premute - sulMinimo + 1 : premute;
    return dita <= 4;
}

int32_t Punteggio(const TRicerca& r, const TTasti& t) {
    std::array<bool, 12> classi{};
    int32_t suonano = 0, aperte = 0, mute = 0, distinte = 0;
    int32_t basso = -1, prossima = -1;
    for (int32_t s = r.CordaBasso; s < 6; ++s) {
        if (t[s] == kMuta) {
            ++mute;
            continue;
        }
        const int32_t nota = kCorde[s] + t[s];
        if (basso < 0)
            basso = nota;
        else if (prossima < 0)
            prossima = nota;
        ++suonano;
        aperte += t[s] == 0;
        if (!classi[nota % 12]) ++distinte;
        classi[nota % 12] = true;
    }
    int32_t p = 100 * distinte + 10 * suonano + 3 * aperte - 25 * mute;
    if (prossima >= 0 && basso < 52 && (prossima - basso == 3 || prossima - basso == 4)) p -= 60;
    if (prossima >= 0 && prossima % 12 == r.Seconda) p += 40;
    return p;
}

// Depth first from the lowest free string up, each string silent first, then frets 0-4.
void Prova(TRicerca& r, int32_t corda) {
    if (corda == 6) {
        if (!Suonabile(r.Tasti)) return;
        const int32_t p = Punteggio(r, r.Tasti);
        if (!r.Trovata || p > r.Punteggio) {
            r.Trovata = true;
            r.Punteggio = p;
            r.Migliore = r.Tasti;
        }
        return;
    }
    r.Tasti[corda] = kMuta;
    Prova(r, corda + 1);
    for (int32_t f = 0; f <= 4; ++f) {
        if (!r.Classi[(kCorde[corda] + f) % 12]) continue;
        r.Tasti[corda] = f;
        Prova(r, corda + 1);
    }
    r.Tasti[corda] = kMuta;
}

}  // namespace

bool VoicingAperto(const std::vector<TNotaStile>& accordo, const std::vector<int32_t>& tensioni,
                   std::vector<TNotaStile>& risultato) {
    auto tensione = [&](int32_t altezza) {
        return std::find(tensioni.begin(), tensioni.end(), altezza % 12) != tensioni.end();
    };
    TRicerca r;
    int32_t contate = 0, basso = -1;
    for (const TNotaStile& n : accordo) {
        if (tensione(n.Altezza)) continue;
        if (!r.Classi[n.Altezza % 12]) ++contate;
        r.Classi[n.Altezza % 12] = true;
        if (basso < 0 || n.Altezza < basso) basso = n.Altezza;
    }
    if (contate < 2) return false;
    for (const TNotaStile& n : accordo)
        if (!tensione(n.Altezza) && n.Altezza % 12 != basso % 12 && (r.Seconda < 0 || n.Altezza < r.Seconda))
            r.Seconda = n.Altezza;
    r.Seconda %= 12;
    for (int32_t s = 0; s <= 2; ++s) {
        int32_t tasto = -1;
        for (int32_t f = 0; f <= 4 && tasto < 0; ++f)
            if ((kCorde[s] + f) % 12 == basso % 12) tasto = f;
        if (tasto < 0) continue;
        r.CordaBasso = s;
        r.Tasti.fill(kMuta);
        r.Tasti[s] = tasto;
        Prova(r, s + 1);
    }
    if (!r.Trovata) return false;
    int64_t fine = accordo.front().Fine;
    int64_t somma = 0;
    for (const TNotaStile& n : accordo) {
        fine = std::max(fine, n.Fine);
        somma += n.Velocity;
    }
    const int32_t velocita = static_cast<int32_t>(somma / static_cast<int64_t>(accordo.size()));
    const int64_t inizio = accordo.front().Inizio;
    risultato.clear();
    for (int32_t s = 0; s < 6; ++s)
        if (r.Migliore[s] != kMuta) risultato.push_back({inizio, fine, kCorde[s] + r.Migliore[s], velocita});
    for (int32_t classe : tensioni) {
        int32_t alta = -1;
        for (const TNotaStile& n : accordo)
            if (n.Altezza % 12 == classe) alta = std::max(alta, n.Altezza);
        if (alta < 0) continue;
        while (alta > 79) alta -= 12;
        while (alta < risultato.back().Altezza && alta + 12 <= 79) alta += 12;
        if (alta < 40) continue;
        const TNotaStile nuova{inizio, fine, alta, velocita};
        risultato.insert(
            std::upper_bound(risultato.begin(), risultato.end(), nuova,
                             [](const TNotaStile& a, const TNotaStile& b) { return a.Altezza < b.Altezza; }),
            nuova);
    }
    return true;
}
