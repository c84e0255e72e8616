/*
 * Smooths the velocities of a wind channel, joins its close notes, and folds short chromatic runs
 * into their last note. LegatoVelocitaFiati has to come first, on the same pairs, because
 * GlissatiCromaticiFiati reads the velocities it saved. Notes swallowed by a run are not erased:
 * their two events become pitch bends in place, which keeps the pairs' indices valid. Both
 * functions leave the track unsorted for the caller.
 */
#include <algorithm>
#include <map>

#include "midi/note_legato.h"
#include "platform/arrotonda.h"

namespace {

// These sit near the top of int32_t so that new events follow the file's own at their tick. Among
// themselves, a moved note-on comes first, then the bends made from notes, then the glide bends
// that AggiungiBendGlissato appends with 2147483627.
constexpr int32_t kOrdineNotaInBend = 2147483617;
constexpr int32_t kOrdineNotaSpostata = 2147483607;
constexpr int32_t kBendCentro = 8192;

int32_t AltezzaCoppia(const TArrayEventi& t, const TCoppiaNota& c) { return t[c.On].Dato1; }

// The channel's pitch-bend events by tick: per tick the value of the last one in track order.
// Bends the glides write join it, so later runs of the channel see them.
class TBendCanale {
public:
    TBendCanale(const TArrayEventi& traccia, uint8_t canale) {
        for (size_t i = 0; i < traccia.size(); ++i) {
            const TEventoMidi& e = traccia[i];
            if (e.Tipo == 0xE0 && e.Canale == canale) Registra(e.Tick, i, e.Dato2 * 128 + e.Dato1);
        }
    }
    void Registra(int64_t tick, size_t indice, int32_t valore) {
        auto [voce, nuova] = perTick_.try_emplace(tick, TVoce{indice, valore});
        // The higher track index wins whatever the order of the calls, so a note turned into a
        // bend does not replace a glide bend appended at the same tick.
        if (!nuova && indice >= voce->second.Indice) voce->second = TVoce{indice, valore};
    }
    // The latest bend before the tick, the centre when none.
    int32_t Prima(int64_t tick) const {
        const auto dopo = perTick_.lower_bound(tick);
        return dopo == perTick_.begin() ? kBendCentro : std::prev(dopo)->second.Valore;
    }
    bool QualcunoTra(int64_t da, int64_t a) const {
        const auto primo = perTick_.lower_bound(da);
        return primo != perTick_.end() && primo->first <= a;
    }

private:
    struct TVoce {
        size_t Indice;
        int32_t Valore;
    };
    std::map<int64_t, TVoce> perTick_;
};

// Turns a note event into a pitch-bend event of the value at the tick, in place.
void NotaInBend(TArrayEventi& traccia, TBendCanale& bend, size_t indice, int64_t tick, int32_t valore) {
    TEventoMidi& e = traccia[indice];
    e.Tipo = 0xE0;
    e.Tick = tick;
    e.Dato1 = static_cast<uint8_t>(valore & 0x7F);
    e.Dato2 = static_cast<uint8_t>((valore >> 7) & 0x7F);
    e.Ordine = kOrdineNotaInBend;
    bend.Registra(tick, indice, valore);
}

void BendGlissato(TArrayEventi& traccia, TBendCanale& bend, uint8_t canale, int64_t tick, int32_t valore) {
    AggiungiBendGlissato(traccia, canale, tick, valore);
    const TEventoMidi& e = traccia.back();
    bend.Registra(tick, traccia.size() - 1, e.Dato2 * 128 + e.Dato1);
}

// The length of a run of semitone steps in one direction from pair k, each note starting at
// most T(60) after the one before; the direction is -1 or +1 (0 for no step).
int32_t PassiCromatici(const TArrayEventi& t, const TCoppieNote& coppie, size_t k, int64_t t60, int32_t& verso) {
    int32_t m = 0;
    verso = 0;
    while (k + m + 1 < coppie.size()) {
        // Pitches 60, 61, 62, 61 give 2 steps with direction +1: the fourth note turns back and
        // ends the run.
        const int32_t d = AltezzaCoppia(t, coppie[k + m + 1]) - AltezzaCoppia(t, coppie[k + m]);
        if ((d != 1 && d != -1) || (verso != 0 && d != verso)) break;
        if (t[coppie[k + m + 1].On].Tick - t[coppie[k + m].On].Tick > t60) break;
        verso = d;
        ++m;
    }
    return m;
}

// A run of pairs from K to Ultima, with the start ticks of both read before any event is moved,
// and the wheel value in force before the run, to which a rising glide returns.
struct TCorsaGlissato {
    size_t K = 0;
    size_t Ultima = 0;
    int64_t T0 = 0;
    int64_t TUltima = 0;
    int32_t Base = kBendCentro;
};

void GlissatoDiscendente(TArrayEventi& t, TBendCanale& bend, const TCoppieNote& coppie, const TCorsaGlissato& g) {
    for (size_t j = g.K; j < g.Ultima; ++j) {
        const int64_t tick = t[coppie[j].On].Tick;
        NotaInBend(t, bend, coppie[j].On, tick, g.Base);
        // The note-off is converted too, at the start of its note; left as it was, it would be a
        // release without a note-on.
        NotaInBend(t, bend, coppie[j].Off, tick, g.Base);
    }
}

void GlissatoAscendente(TArrayEventi& t, TBendCanale& bend, uint8_t canale, const TCoppieNote& coppie,
                        const TCorsaGlissato& g) {
    const int32_t arrivo = AltezzaCoppia(t, coppie[g.Ultima]);
    // Going forward matters: converting a pair overwrites its pitch bytes, and each pass still
    // needs the pitch and start of the pair after it. The pitch of arrival is read before the loop
    // for use throughout.
    for (size_t j = g.K; j < g.Ultima; ++j) {
        // 4096 is one semitone at a wheel range of 2 semitones. For 60, 61, 62 and a base of 8192,
        // the sounding note is 62 and the wheel starts at (60 - 62) x 4096 + 8192 = 0, then heads
        // for 4096 and finally 8192.
        const int32_t obiettivo = std::clamp((AltezzaCoppia(t, coppie[j]) - arrivo) * 4096 + g.Base, 0, 16383);
        const int32_t prossimo =
            j + 1 < g.Ultima ? (AltezzaCoppia(t, coppie[j + 1]) - arrivo) * 4096 + g.Base : g.Base;
        const int64_t tA = t[coppie[j].On].Tick, tB = t[coppie[j + 1].On].Tick;
        BendGlissato(t, bend, canale, tA, obiettivo);
        // Seven bends at the eighths between two starts; from 0 to 4096 they climb by 512 each.
        for (int64_t i = 1; i <= 7; ++i)
            BendGlissato(t, bend, canale, tA + (tB - tA) * i / 8,
                         static_cast<int32_t>(obiettivo + (prossimo - obiettivo) * i / 8));
        NotaInBend(t, bend, coppie[j].On, tA, obiettivo);
        NotaInBend(t, bend, coppie[j].Off, tA, obiettivo);
    }
    BendGlissato(t, bend, canale, g.TUltima, g.Base);
}

}  // namespace

void LegatoVelocitaFiati(const TCorsaCorrettore& corsa, TArrayEventi& traccia, const TCoppieNote& coppie,
                         std::vector<uint8_t>& velocitaSalvate) {
    velocitaSalvate.clear();
    for (const TCoppiaNota& c : coppie) velocitaSalvate.push_back(traccia[c.On].Dato2);
    const int64_t t120 = TickDaUnita(120, corsa.Divisione), t12 = TickDaUnita(12, corsa.Divisione);
    for (size_t n = 1; n < coppie.size(); ++n) {
        TEventoMidi& on = traccia[coppie[n].On];
        if (on.Tick - traccia[coppie[n - 1].On].Tick > t120) continue;
        const int32_t propria = velocitaSalvate[n];
        int64_t v = platform::Arrotonda(0.8 * std::max<int32_t>(velocitaSalvate[n - 1], propria));
        // Velocities are only lowered, and no further than 60. After a 100, a 90 becomes 80 and a
        // 50 stays 50; after a 60, a 70 becomes 60, since 56 lies under the floor. Reading the
        // saved values keeps one reduction from feeding the next.
        v = std::min<int64_t>(std::max<int64_t>(v, 60), propria);
        on.Dato2 = static_cast<uint8_t>(std::clamp<int64_t>(v, 1, 127));
        TEventoMidi& offPrima = traccia[coppie[n - 1].Off];
        const int64_t sovrapposto = on.Tick + t12;
        // A repeated pitch gets no overlap, because the late release would fall inside the new
        // note of that pitch. The last test keeps the old note from outlasting the new one.
        if (on.Dato1 != traccia[coppie[n - 1].On].Dato1 && offPrima.Tick < sovrapposto &&
            sovrapposto < traccia[coppie[n].Off].Tick)
            offPrima.Tick = sovrapposto;
    }
}

void GlissatiCromaticiFiati(const TCorsaCorrettore& corsa, TArrayEventi& traccia, uint8_t canale,
                            const TCoppieNote& coppie, const std::vector<uint8_t>& velocitaSalvate) {
    TBendCanale bend(traccia, canale);
    const int64_t t60 = TickDaUnita(60, corsa.Divisione);
    size_t k = 0;
    while (k + 1 < coppie.size()) {
        int32_t verso = 0;
        const int32_t m = PassiCromatici(traccia, coppie, k, t60, verso);
        if (m == 0 || m > 2) {
            // Longer runs stay as played. The walk resumes on the run's last note, which may begin
            // another run in the opposite direction.
            k += std::max<int32_t>(m, 1);
            continue;
        }
        TCorsaGlissato g{k, k + m, traccia[coppie[k].On].Tick, traccia[coppie[k + m].On].Tick, kBendCentro};
        const TCoppiaNota& ultima = coppie[g.Ultima];
        g.Base = bend.Prima(g.T0);
        // The last note must hold for more than T(60) after its own start, and a bend already
        // present anywhere in the run, both ends included, rules the change out.
        if (traccia[ultima.Off].Tick - g.TUltima <= t60 || bend.QualcunoTra(g.T0, g.TUltima)) {
            k = g.Ultima;
            continue;
        }
        if (verso < 0) {
            GlissatoDiscendente(traccia, bend, coppie, g);
        } else {
            GlissatoAscendente(traccia, bend, canale, coppie, g);
            // The note now opens the phrase, so the reduction made by LegatoVelocitaFiati is
            // undone.
            traccia[ultima.On].Dato2 = velocitaSalvate[g.Ultima];
        }
        // Only the start moves; the note-off stays, so the note spans the whole run.
        traccia[ultima.On].Tick = g.T0;
        traccia[ultima.On].Ordine = kOrdineNotaSpostata;
        k = g.Ultima + 1;
    }
}
