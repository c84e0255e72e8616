// Grace notes that slide into a held chord: a transcription writes them as short groups a
// step apart before the chord. The chord takes the first attack and the grace groups go.
#include <algorithm>
#include <cstdlib>

#include "midi/correttore_tipi.h"
#include "midi/figure_chitarra_note.h"
#include "midi/traccia_midi.h"

namespace {

struct TContesto {
    TArrayEventi& Traccia;
    const TMappaTempo& Mappa;
    int32_t Divisione;
    TMarcheEventi Marche;
    bool Cambiata = false;

    double Ms(int64_t a, int64_t b) const { return MsTraTick(Mappa, Divisione, a, b); }
};

// Notes of chromatic runs of five or more, each at most 70 ms after the one before: a run is
// a run, not grace notes.
std::vector<bool> NoteDiCorsa(const TNoteCanale& note, const TContesto& x) {
    std::vector<bool> corsa(note.size(), false);
    const auto passo = [&](size_t s) { return note[s + 1].Numero - note[s].Numero; };
    for (size_t i = 0; i + 1 < note.size();) {
        size_t s = i;
        while (s + 1 < note.size() && std::abs(passo(s)) == 1 && x.Ms(note[s].Inizio, note[s + 1].Inizio) <= 70.0 &&
               (s == i || passo(s) == passo(s - 1)))
            ++s;
        if (s - i + 1 >= 5) std::fill(corsa.begin() + static_cast<long>(i), corsa.begin() + static_cast<long>(s) + 1, true);
        i = std::max(i + 1, s);
    }
    return corsa;
}

using TGruppo = std::vector<size_t>;  // indices into the channel's notes

std::vector<TGruppo> GruppiAttacco(const TNoteCanale& note, const std::vector<bool>& corsa, const TContesto& x) {
    std::vector<TGruppo> gruppi;
    for (size_t j = 0; j < note.size(); ++j) {
        if (!note[j].Chiusa()) continue;
        const bool unisce = !gruppi.empty() && x.Ms(note[gruppi.back().front()].Inizio, note[j].Inizio) <= 30.0 &&
                            j == gruppi.back().back() + 1 && !corsa[j] && !corsa[j - 1];
        if (unisce)
            gruppi.back().push_back(j);
        else
            gruppi.push_back({j});
    }
    return gruppi;
}

struct TCanaleAbbellimenti {
    TNoteCanale Note;
    std::vector<bool> Corsa;
    std::vector<TGruppo> Gruppi;
};

bool GruppiConcatenati(const TCanaleAbbellimenti& c, const TContesto& x, size_t h) {
    const TGruppo& a = c.Gruppi[h];
    const TGruppo& b = c.Gruppi[h + 1];
    if (a.size() > 3 || b.size() > 3) return false;
    const auto diCorsa = [&](const TGruppo& g) {
        return std::any_of(g.begin(), g.end(), [&](size_t j) { return c.Corsa[j]; });
    };
    if (diCorsa(a) || diCorsa(b)) return false;
    int64_t fine = c.Note[a.front()].Fine;
    for (const size_t j : a) {
        if (x.Ms(c.Note[j].Inizio, c.Note[j].Fine) > 160.0) return false;
        fine = std::max(fine, c.Note[j].Fine);
    }
    if (MsDistanza(x.Mappa, x.Divisione, fine, c.Note[b.front()].Inizio) > 30.0) return false;
    return std::all_of(b.begin(), b.end(), [&](size_t jb) {
        return std::any_of(a.begin(), a.end(), [&](size_t ja) {
            const int salto = std::abs(c.Note[jb].Numero - c.Note[ja].Numero);
            return salto == 1 || salto == 2;
        });
    });
}

uint8_t& Velocita(TContesto& x, const TNotaCanale& n) { return x.Traccia[n.IndiceOn].Dato2; }

bool Assorbibile(const TCanaleAbbellimenti& c, const TContesto& x, size_t g, size_t h, size_t primoDoppio) {
    const TGruppo& accordo = c.Gruppi[h];
    const bool lungo = std::any_of(accordo.begin(), accordo.end(), [&](size_t j) {
        return x.Ms(c.Note[j].Inizio, c.Note[j].Fine) >= 250.0;
    });
    return lungo && primoDoppio <= h && x.Ms(c.Note[c.Gruppi[g].front()].Inizio, c.Note[accordo.front()].Inizio) <= 450.0;
}

void Assorbi(const TCanaleAbbellimenti& c, TContesto& x, size_t g, size_t h) {
    const int64_t t0 = c.Note[c.Gruppi[g].front()].Inizio;
    uint8_t v = 0;
    for (const size_t j : c.Gruppi[g]) v = std::max(v, Velocita(x, c.Note[j]));
    for (size_t k = g; k < h; ++k)
        for (const size_t j : c.Gruppi[k]) {
            x.Marche[c.Note[j].IndiceOn] = true;
            x.Marche[c.Note[j].IndiceOff] = true;
        }
    for (const size_t j : c.Gruppi[h]) {
        x.Traccia[c.Note[j].IndiceOn].Tick = t0;
        Velocita(x, c.Note[j]) = std::max(Velocita(x, c.Note[j]), v);
    }
    x.Cambiata = true;
}

void AssorbiCanale(TContesto& x, uint8_t canale) {
    TCanaleAbbellimenti c;
    c.Note = NoteCanale(x.Traccia, canale);
    c.Corsa = NoteDiCorsa(c.Note, x);
    c.Gruppi = GruppiAttacco(c.Note, c.Corsa, x);
    const size_t n = c.Gruppi.size();
    // For each group, the first group from it on with two notes or more (n when none).
    std::vector<size_t> primoDoppio(n + 1, n);
    for (size_t g = n; g-- > 0;) primoDoppio[g] = c.Gruppi[g].size() >= 2 ? g : primoDoppio[g + 1];
    size_t fineCatena = 0;
    for (size_t g = 0; g < n;) {
        // A later start inside a chain ends where the chain ends: each link depends only on
        // its two groups.
        if (g >= fineCatena) {
            fineCatena = g;
            while (fineCatena + 1 < n && GruppiConcatenati(c, x, fineCatena)) ++fineCatena;
        }
        const size_t h = fineCatena;
        if (h > g && Assorbibile(c, x, g, h, primoDoppio[g])) {
            Assorbi(c, x, g, h);
            g = h + 1;
        } else {
            ++g;
        }
    }
}

}  // namespace

void AssorbiAbbellimentiAccordo(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                                int32_t divisione) {
    OrdinaEventi(traccia);
    TContesto x{traccia, mappa, divisione, TMarcheEventi(traccia.size(), false), false};
    for (uint8_t c = 0; c < 16; ++c)
        if (canali[c] && c != kCanaleBatteria) AssorbiCanale(x, c);
    if (x.Cambiata) RicostruisciTraccia(traccia, x.Marche, {});
}
