// A sampled bass renders the pitch wheel poorly, and transcriptions often write a bass pitch
// change as a bend: the pitch a bend holds for most of a note becomes the note's own number,
// and the bends go.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>

#include "midi/correttore_tipi.h"
#include "midi/figure_chitarra_note.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"

namespace {

struct TBendBasso {
    int64_t Tick;
    float Semitoni;  // range x value / 8192 at the range in force
};

struct TNotaBasso {
    size_t IndiceOn;
    size_t IndiceOff;
    int64_t Inizio;
    int64_t Fine;
    uint8_t Numero;
};

struct TCanaleBasso {
    std::vector<TBendBasso> Bend;
    std::vector<TNotaBasso> Note;  // closed notes only: an unended note is not examined
};

// Equal-pitch overlaps are paired in order of arrival: a note-off ends the oldest open note.
TCanaleBasso LeggiCanale(const TArrayEventi& traccia, uint8_t canale) {
    TCanaleBasso c;
    TRangeBend range;
    range.AzzeraConNrpn = true;
    std::array<std::deque<size_t>, 128> aperte;
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(canale)) continue;
        AggiornaRangeBend(range, e);
        const uint8_t numero = e.Dato1 & 0x7F;
        if (EBend(e)) {
            const float semitoni = static_cast<float>(range.Semitoni * ValoreBend(e)) * (1.0f / 8192.0f);
            c.Bend.push_back({e.Tick, semitoni});
        } else if (e.ENotaOn()) {
            aperte[numero].push_back(i);
        } else if (e.ENotaOff() && !aperte[numero].empty()) {
            const size_t on = aperte[numero].front();
            aperte[numero].pop_front();
            c.Note.push_back({on, i, traccia[on].Tick, e.Tick, numero});
        }
    }
    return c;
}

// The offset of the last bend at or before the tick, 0 when none.
float SemitoniAlTick(const std::vector<TBendBasso>& bend, int64_t tick) {
    const auto dopo = std::upper_bound(bend.begin(), bend.end(), tick,
                                       [](int64_t t, const TBendBasso& b) { return t < b.Tick; });
    return dopo == bend.begin() ? 0.0f : (dopo - 1)->Semitoni;
}

// The pitch the note sits on for the most time in segments of 200 ms or more, -1 when none.
int32_t NotaPrevalente(const TNotaBasso& n, const std::vector<TBendBasso>& bend, const TMappaTempo& mappa,
                       int32_t divisione) {
    std::array<double, 128> ms{};
    const auto primoDopo = [](int64_t t, const TBendBasso& b) { return t < b.Tick; };
    auto prossimo = std::upper_bound(bend.begin(), bend.end(), n.Inizio, primoDopo);
    for (int64_t t = n.Inizio; t < n.Fine;) {
        const int64_t fine = prossimo != bend.end() && prossimo->Tick < n.Fine ? prossimo->Tick : n.Fine;
        const double effettiva = n.Numero + static_cast<double>(SemitoniAlTick(bend, t));
        const double durata = MsTraTick(mappa, divisione, t, fine);
        if (durata >= 200.0) {
            const int64_t r = platform::Arrotonda(effettiva);
            if (std::abs(effettiva - static_cast<double>(r)) < 0.35 && r >= 0 && r <= 127) ms[r] += durata;
        }
        t = fine;
        prossimo = std::upper_bound(prossimo, bend.end(), t, primoDopo);
    }
    const auto migliore = std::max_element(ms.begin(), ms.end());  // the first of equal values
    if (*migliore <= 0.0) return -1;
    const int32_t nota = static_cast<int32_t>(migliore - ms.begin());
    return *migliore >= 0.6 * MsTraTick(mappa, divisione, n.Inizio, n.Fine) ? nota : -1;
}

void RiassegnaNote(TArrayEventi& traccia, uint8_t canale, const TMappaTempo& mappa, int32_t divisione) {
    const TCanaleBasso c = LeggiCanale(traccia, canale);
    if (c.Bend.empty()) return;
    for (const TNotaBasso& n : c.Note) {
        if (n.Fine <= n.Inizio) continue;
        const int32_t nota = NotaPrevalente(n, c.Bend, mappa, divisione);
        if (nota < 0 || nota == n.Numero) continue;
        traccia[n.IndiceOn].Dato1 = static_cast<uint8_t>(nota);
        traccia[n.IndiceOff].Dato1 = static_cast<uint8_t>(nota);
    }
}

}  // namespace

void BendInNoteBasso(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                     int32_t divisione) {
    OrdinaEventi(traccia);
    for (uint8_t c = 0; c < 16; ++c)
        if (canali[c]) RiassegnaNote(traccia, c, mappa, divisione);
    for (TEventoMidi& e : traccia)
        if (EBend(e) && e.Canale < 16 && canali[e.Canale] && std::abs(ValoreBend(e)) > 120) CentraBend(e);
}
