// Trills and fast runs transcribed note by note sound like a machine gun on a sampled guitar:
// a trill keeps its first note and its accented ones, a run keeps every third note, and the
// kept notes are tied into the next. When a higher guitar channel plays the same trill, this
// one leaves it to that channel.
#include <algorithm>
#include <array>
#include <cstdlib>

#include "midi/correttore_tipi.h"
#include "midi/figure_chitarra_note.h"
#include "midi/traccia_midi.h"

namespace {

struct TFigura {
    std::vector<TNotaCanale> Note;
    std::vector<bool> Tenuta;
    bool Trillo = false;
};

struct TContesto {
    const TMappaTempo& Mappa;
    int32_t Divisione;
};

// Onset groups of one channel: a note joins the last group when it starts at most 8 ms
// after that group's first note. Each group as the index of its first note and its size.
struct TGruppo {
    size_t Primo;
    size_t Numero;
};

std::vector<TGruppo> GruppiAttacco(const TNoteCanale& note, const TContesto& x) {
    std::vector<TGruppo> gruppi;
    for (size_t i = 0; i < note.size(); ++i) {
        if (!gruppi.empty() && MsTraTick(x.Mappa, x.Divisione, note[gruppi.back().Primo].Inizio, note[i].Inizio) <= 8.0)
            ++gruppi.back().Numero;
        else
            gruppi.push_back({i, 1});
    }
    return gruppi;
}

void SegnaTrilli(TFigura& f) {
    const size_t l = f.Note.size();
    for (size_t t = 1; t + 1 < l; ++t) {
        const int salita = f.Note[t].Numero - f.Note[t - 1].Numero;
        if (salita == 1 && f.Note[t + 1].Numero == f.Note[t - 1].Numero && f.Tenuta[t - 1]) {
            f.Tenuta[t] = false;
            f.Trillo = true;
            if (t + 1 < l - 1) f.Tenuta[t + 1] = false;
        }
    }
}

int Verso(int passo) { return (passo > 0) - (passo < 0); }

void DiradaCorse(TFigura& f, const TContesto& x) {
    const size_t l = f.Note.size();
    const auto passo = [&](size_t k) { return f.Note[k + 1].Numero - f.Note[k].Numero; };
    for (size_t i = 0; i + 1 < l;) {
        size_t k = i;
        while (k + 1 < l && passo(k) != 0 && std::abs(passo(k)) <= 3 && Verso(passo(k)) == Verso(passo(i))) ++k;
        if (k - i + 1 >= 5) {
            bool cromatica = true;
            for (size_t m = i; m < k; ++m)
                cromatica &= std::abs(passo(m)) == 1 &&
                             MsTraTick(x.Mappa, x.Divisione, f.Note[m].Inizio, f.Note[m + 1].Inizio) <= 70.0;
            if (!cromatica)
                for (size_t m = i + 1; m < k; ++m)
                    if ((m - i) % 3 != 0) f.Tenuta[m] = false;
        }
        i = std::max(i + 1, k);
    }
}

// Stretches of three or more single-note groups, each starting at most 220 ms after the one
// before, with their trills and runs already thinned.
std::vector<TFigura> FigureCanale(const TNoteCanale& note, const TContesto& x) {
    const std::vector<TGruppo> gruppi = GruppiAttacco(note, x);
    std::vector<TFigura> figure;
    for (size_t g = 0; g < gruppi.size();) {
        size_t h = g;
        if (gruppi[g].Numero == 1)
            while (h + 1 < gruppi.size() && gruppi[h + 1].Numero == 1 &&
                   MsTraTick(x.Mappa, x.Divisione, note[gruppi[h].Primo].Inizio, note[gruppi[h + 1].Primo].Inizio) <= 220.0)
                ++h;
        if (h - g + 1 < 3) {
            ++g;
            continue;
        }
        TFigura f;
        for (size_t k = g; k <= h; ++k) f.Note.push_back(note[gruppi[k].Primo]);
        f.Tenuta.assign(f.Note.size(), true);
        SegnaTrilli(f);
        DiradaCorse(f, x);
        figure.push_back(std::move(f));
        g = h + 1;
    }
    return figure;
}

using TInizi = std::array<std::vector<int64_t>, 16>;

// A trill recorded on a channel numbered above this one starts within 150 ms of the tick.
bool FiguraInAltraChitarra(const TInizi& inizi, uint8_t canale, int64_t tick, const TContesto& x, int64_t raggio) {
    for (size_t c = canale + 1u; c < 16; ++c) {
        auto it = std::lower_bound(inizi[c].begin(), inizi[c].end(), tick - raggio);
        for (; it != inizi[c].end() && *it <= tick + raggio; ++it)
            if (MsDistanza(x.Mappa, x.Divisione, *it, tick) <= 150.0) return true;
    }
    return false;
}

struct TEsito {
    TMarcheEventi Marche;
    bool Cambiata = false;
};

void AttenuaTrillo(TArrayEventi& traccia, TFigura& f, bool altra, const TContesto& x) {
    const int64_t meta = std::max<int64_t>(1, x.Divisione / 2);
    bool haAttacco = false;
    bool haNota = false;
    int64_t attaccoPrima = 0;
    int notaPrima = 0;
    for (size_t i = 0; i < f.Note.size(); ++i) {
        if (!f.Tenuta[i]) continue;
        const TNotaCanale& n = f.Note[i];
        const bool vicina = haAttacco && MsTraTick(x.Mappa, x.Divisione, attaccoPrima, n.Inizio) <= 130.0;
        attaccoPrima = n.Inizio;
        haAttacco = true;
        const int64_t r = n.Inizio % meta;
        const bool sullaGriglia = std::min(r, meta - r) <= TickDaMs(x.Mappa, x.Divisione, 50.0, n.Inizio);
        const bool salto = haNota && std::abs(n.Numero - notaPrima) >= 3;
        if (f.Trillo && i > 0 && !sullaGriglia && !salto) {
            if (altra) {
                f.Tenuta[i] = false;
                continue;
            }
            uint8_t& velocita = traccia[n.IndiceOn].Dato2;
            const int attenuata = std::max(28, velocita * 6 / 10);
            if (vicina && attenuata < velocita) velocita = static_cast<uint8_t>(attenuata);
        }
        notaPrima = n.Numero;
        haNota = true;
    }
}

void LegaNote(TArrayEventi& traccia, const TFigura& f, const TContesto& x, TEsito& esito) {
    size_t a = kNessunEvento;
    for (size_t b = 0; b < f.Note.size(); ++b) {
        if (!f.Tenuta[b]) continue;
        if (a != kNessunEvento) {
            const TNotaCanale& na = f.Note[a];
            const TNotaCanale& nb = f.Note[b];
            const int64_t fine = na.Numero == nb.Numero ? nb.Inizio - 1
                                                        : nb.Inizio + TickDaMs(x.Mappa, x.Divisione, 15.0, nb.Inizio);
            if (traccia[na.IndiceOff].Tick < fine) {
                traccia[na.IndiceOff].Tick = fine;
                esito.Cambiata = true;
            }
        }
        a = b;
    }
}

void ApplicaFigura(TArrayEventi& traccia, TFigura& f, bool altra, const TContesto& x, TEsito& esito) {
    AttenuaTrillo(traccia, f, altra, x);
    LegaNote(traccia, f, x, esito);
    for (size_t i = 0; i < f.Note.size(); ++i) {
        if (f.Tenuta[i]) continue;
        esito.Marche[f.Note[i].IndiceOn] = true;
        esito.Marche[f.Note[i].IndiceOff] = true;
        esito.Cambiata = true;
    }
}

}  // namespace

void DiradaFigureVelociChitarre(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                                int32_t divisione) {
    OrdinaEventi(traccia);
    const TContesto x{mappa, divisione};
    // A channel's figures do not depend on what the other channels' figures change, so they
    // are found once and serve both the recording and the applying round.
    std::array<std::vector<TFigura>, 16> figure;
    TInizi inizi;
    for (uint8_t c = 0; c < 16; ++c) {
        if (!canali[c] || c == kCanaleBatteria) continue;
        const TNoteCanale note = NoteChiuse(NoteCanale(traccia, c));
        if (note.size() < 3) continue;
        figure[c] = FigureCanale(note, x);
        for (const TFigura& f : figure[c])
            if (f.Trillo) inizi[c].push_back(f.Note.front().Inizio);
    }
    const int64_t raggio = TickEntroMs(mappa, divisione, 150.0);
    TEsito esito{TMarcheEventi(traccia.size(), false), false};
    for (uint8_t c = 0; c < 16; ++c)
        for (TFigura& f : figure[c]) {
            const bool altra = f.Trillo && FiguraInAltraChitarra(inizi, c, f.Note.front().Inizio, x, raggio);
            ApplicaFigura(traccia, f, altra, x, esito);
        }
    if (esito.Cambiata) RicostruisciTraccia(traccia, esito.Marche, {});
}
