// A slide that a transcription wrote as a chain of short semitone notes: on a bass it becomes
// one note gliding on the pitch wheel, on a guitar the chain is played legato. A chain whose
// last note is struck with other notes was really a strum spread into a short arpeggio, and
// collapses onto its first attack.
#include <algorithm>
#include <cstdlib>

#include "midi/correttore_tipi.h"
#include "midi/figure_chitarra_note.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"

namespace {

struct TCanaleScivolate {
    uint8_t Canale = 0;
    bool Basso = false;
    TNoteCanale Note;
    std::vector<int64_t> TickBend;
    std::vector<int32_t> ValoriBend;
    std::vector<int32_t> GrandiPrima;  // bends beyond 250 before each index of the list
    int32_t Range = 2;
};

struct TContesto {
    TArrayEventi& Traccia;
    const TMappaTempo& Mappa;
    int32_t Divisione;
    TMarcheEventi Marche;
    TArrayEventi Aggiunti;
    bool Cambiata = false;

    double Ms(int64_t a, int64_t b) const { return MsTraTick(Mappa, Divisione, a, b); }
};

TCanaleScivolate LeggiCanale(const TArrayEventi& traccia, uint8_t canale, bool basso) {
    TCanaleScivolate c;
    c.Canale = canale;
    c.Basso = basso;
    c.Note = NoteCanale(traccia, canale);
    TRangeBend range;
    c.GrandiPrima.push_back(0);
    for (const TEventoMidi& e : traccia) {
        if (!e.DelCanale(canale)) continue;
        AggiornaRangeBend(range, e);
        if (!EBend(e)) continue;
        c.TickBend.push_back(e.Tick);
        c.ValoriBend.push_back(ValoreBend(e));
        c.GrandiPrima.push_back(c.GrandiPrima.back() + (std::abs(ValoreBend(e)) > 250));
    }
    c.Range = range.Semitoni;
    return c;
}

int32_t BendAlTick(const TCanaleScivolate& c, int64_t tick) {
    const auto dopo = std::upper_bound(c.TickBend.begin(), c.TickBend.end(), tick);
    return dopo == c.TickBend.begin() ? 0 : c.ValoriBend[static_cast<size_t>(dopo - c.TickBend.begin() - 1)];
}

// A bend beyond 250 from tick da up to (not including) tick a.
bool BendGrandeTra(const TCanaleScivolate& c, int64_t da, int64_t a) {
    const auto inizio = std::lower_bound(c.TickBend.begin(), c.TickBend.end(), da) - c.TickBend.begin();
    const auto fine = std::lower_bound(c.TickBend.begin(), c.TickBend.end(), a) - c.TickBend.begin();
    return fine > inizio && c.GrandiPrima[static_cast<size_t>(fine)] > c.GrandiPrima[static_cast<size_t>(inizio)];
}

size_t Da(size_t i, size_t meno) { return i > meno ? i - meno : 0; }

bool NessunaNotaIntermedia(const TCanaleScivolate& c, const TContesto& x, size_t e) {
    const int64_t da = c.Note[e].Inizio;
    const int64_t a = c.Note[e + 1].Inizio;
    for (size_t j = Da(e, 8); j <= e + 9 && j < c.Note.size(); ++j) {
        if (j == e || j == e + 1) continue;
        const int64_t inizio = std::max(c.Note[j].Inizio, da);
        const int64_t fine = std::min(c.Note[j].Fine, a);
        if (fine > inizio && x.Ms(inizio, fine) > 30.0) return false;
    }
    return true;
}

bool PassoScivolata(const TCanaleScivolate& c, const TContesto& x, size_t e) {
    const TNotaCanale& n = c.Note[e];
    const TNotaCanale& m = c.Note[e + 1];
    const int salto = std::abs(m.Numero - n.Numero);
    return n.Inizio < m.Inizio && x.Ms(n.Inizio, n.Fine) <= 160.0 && MsDistanza(x.Mappa, x.Divisione, n.Fine, m.Inizio) <= 30.0 &&
           (salto == 1 || salto == 2) && NessunaNotaIntermedia(c, x, e);
}

uint8_t& Velocita(TContesto& x, const TNotaCanale& n) { return x.Traccia[n.IndiceOn].Dato2; }

// The chain k..e ends on a note struck with others: a strum. Returns false when it is not.
bool CollassaPennata(const TCanaleScivolate& c, TContesto& x, size_t k, size_t e) {
    std::vector<size_t> compagne;
    for (size_t j = Da(e, 6); j <= e + 6 && j < c.Note.size(); ++j)
        if ((j < k || j > e) && c.Note[j].Chiusa() && MsDistanza(x.Mappa, x.Divisione, c.Note[j].Inizio, c.Note[e].Inizio) <= 30.0)
            compagne.push_back(j);
    if (compagne.empty()) return false;
    const int64_t t0 = c.Note[k].Inizio;
    uint8_t v = 0;
    for (size_t m = k; m < e; ++m) {
        v = std::max(v, Velocita(x, c.Note[m]));
        x.Marche[c.Note[m].IndiceOn] = true;
        x.Marche[c.Note[m].IndiceOff] = true;
    }
    compagne.push_back(e);
    for (const size_t j : compagne) {
        // A partner struck before the chain may already have ended by t0: it is not moved
        // past its own note-off, which would leave it sounding.
        x.Traccia[c.Note[j].IndiceOn].Tick = std::min(t0, c.Note[j].Fine);
        Velocita(x, c.Note[j]) = std::max(Velocita(x, c.Note[j]), v);
    }
    x.Cambiata = true;
    return true;
}

// Largest distance from the chain's target of the notes from each index to the one before
// the target, so each start of a chain is judged without walking the chain again.
struct TCatena {
    size_t Inizio = 0;
    size_t Fine = 0;  // e
    std::vector<int> DistanzaDa;
};

TCatena CatenaDa(const TCanaleScivolate& c, const TContesto& x, size_t k) {
    TCatena catena{k, k, {}};
    while (catena.Fine + 1 < c.Note.size() && c.Note[catena.Fine + 1].Chiusa() && PassoScivolata(c, x, catena.Fine))
        ++catena.Fine;
    catena.DistanzaDa.assign(catena.Fine - k + 1, 0);
    const int obiettivo = c.Note[catena.Fine].Numero;
    for (size_t m = catena.Fine; m-- > k;)
        catena.DistanzaDa[m - k] = std::max(catena.DistanzaDa[m - k + 1], std::abs(c.Note[m].Numero - obiettivo));
    return catena;
}

bool ScivolataValida(const TCanaleScivolate& c, const TContesto& x, const TCatena& catena, size_t k) {
    const size_t e = catena.Fine;
    const int64_t inizio = c.Note[k].Inizio;
    for (size_t j = Da(k, 8); j < k; ++j)
        if (x.Ms(inizio, c.Note[j].Fine) > 30.0) return false;
    return std::abs(BendAlTick(c, inizio)) <= 250 && !BendGrandeTra(c, inizio, c.Note[e].Inizio) &&
           catena.DistanzaDa[k - catena.Inizio] <= c.Range;
}

TEventoMidi NuovoBend(uint8_t canale, int64_t tick, int64_t valore, int32_t ordine) {
    return EventoBend(tick, canale, static_cast<int32_t>(std::clamp<int64_t>(valore, 0, 16383)), ordine);
}

// On a bass: one note from the first onset to the last note-off, the pitch carried by bends.
void GlissatoBasso(const TCanaleScivolate& c, TContesto& x, size_t k, size_t e) {
    const int32_t b0 = BendAlTick(c, c.Note[k].Inizio);
    const int obiettivo = c.Note[e].Numero;
    for (size_t m = k; m < e; ++m) {
        const TNotaCanale& n = c.Note[m];
        const float passo = static_cast<float>((n.Numero - obiettivo) * 8192) / static_cast<float>(c.Range);
        const int32_t ordine = x.Traccia[n.IndiceOn].Ordine - (m == k ? 1 : 0);
        x.Aggiunti.push_back(NuovoBend(c.Canale, n.Inizio, b0 + kCentroBend + platform::Arrotonda(passo), ordine));
        if (m > k) x.Marche[n.IndiceOn] = true;
        x.Marche[n.IndiceOff] = true;
    }
    const TNotaCanale& ultima = c.Note[e];
    x.Aggiunti.push_back(NuovoBend(c.Canale, ultima.Inizio, b0 + kCentroBend, x.Traccia[ultima.IndiceOn].Ordine));
    x.Marche[ultima.IndiceOn] = true;
    x.Traccia[c.Note[k].IndiceOn].Dato1 = static_cast<uint8_t>(obiettivo);
}

void LegatoChitarra(const TCanaleScivolate& c, TContesto& x, size_t k, size_t e) {
    for (size_t m = k; m < e; ++m) x.Traccia[c.Note[m].IndiceOff].Tick = c.Note[m + 1].Inizio;
}

void ConvertiCanale(const TCanaleScivolate& c, TContesto& x) {
    const size_t n = c.Note.size();
    TCatena catena;
    for (size_t k = 0; k + 1 < n;) {
        if (!c.Note[k].Chiusa()) {
            ++k;
            continue;
        }
        // Every later start inside a chain ends where the chain ends: the steps do not depend
        // on where the chain began.
        if (k >= catena.Fine) catena = CatenaDa(c, x, k);
        const size_t e = catena.Fine;
        if (e == k) {
            ++k;
            continue;
        }
        if (CollassaPennata(c, x, k, e)) {
            k = e + 1;
            continue;
        }
        if (!ScivolataValida(c, x, catena, k)) {
            ++k;
            continue;
        }
        if (c.Basso)
            GlissatoBasso(c, x, k, e);
        else
            LegatoChitarra(c, x, k, e);
        x.Cambiata = true;
        k = e + 1;
    }
}

}  // namespace

void ConvertiScivolate(TArrayEventi& traccia, const TCanaliPasso& canali, const TCanaliPasso& chitarre,
                       const TMappaTempo& mappa, int32_t divisione) {
    RinumeraOrdine(traccia);
    TContesto x{traccia, mappa, divisione, TMarcheEventi(traccia.size(), false), {}, false};
    for (uint8_t c = 0; c < 16; ++c)
        if (canali[c] && c != kCanaleBatteria) ConvertiCanale(LeggiCanale(traccia, c, !chitarre[c]), x);
    if (x.Cambiata) RicostruisciTraccia(traccia, x.Marche, std::move(x.Aggiunti));
}
