// Pad bend re-articulation: a pad note that the pitch wheel moves between pitches becomes a
// staircase of real notes, one per pitch the bend dwells on; the wheel goes back to the
// centre and long steps get a light vibrato of their own.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <numbers>

#include "midi/correttore_tipi.h"
#include "midi/traccia_midi.h"
#include "platform/arrotonda.h"

namespace {

// At one tick these sort the centring bend first, then the vibrato, then the release of an added
// step, then the next step's note-on. A new step therefore starts with the wheel centred and the
// step before it released.
constexpr int32_t kOrdineOnGradino = 2147483607;
constexpr int32_t kOrdineOffGradino = 2147483602;
constexpr int32_t kOrdineVibrato = 2147483597;
constexpr int32_t kOrdineCentro = 2147483592;

struct TBendPad {
    int64_t Tick = 0;
    double Scarto = 0;  // semitones
    int32_t Range = 2;
};

// On and Off are indices into the track. While HaOff is false, Off has no meaning and Fine is a
// placeholder one quarter note after the start.
struct TNotaPad {
    size_t On = 0;
    size_t Off = 0;
    bool HaOff = false;
    int64_t Inizio = 0;
    int64_t Fine = 0;
    int32_t Altezza = 0;
    int32_t Velocita = 0;
};

struct TGradino {
    int64_t Inizio = 0;
    int64_t Fine = 0;
    int32_t Altezza = 0;
};


// The channel's bends with the range in force at each; true when any leaves the centre by
// more than 100.
bool LeggiBendPad(const TArrayEventi& traccia, uint8_t canale, std::vector<TBendPad>& bend) {
    // 127/127 is the null parameter: a data entry counts as a bend range only after controllers
    // 101 and 100 have both selected 0. Selecting a non-registered parameter (98 or 99) returns to
    // null, so its data is not taken for a range.
    uint8_t msb = 127, lsb = 127;
    int32_t range = 2;
    bool piegato = false;
    for (const TEventoMidi& e : traccia) {
        if (!e.DelCanale(canale)) continue;
        if (e.Tipo == 0xB0) {
            if (e.Dato1 == 101) msb = e.Dato2;
            if (e.Dato1 == 100) lsb = e.Dato2;
            if (e.Dato1 == 98 || e.Dato1 == 99) msb = lsb = 127;
            if (e.Dato1 == 6 && msb == 0 && lsb == 0 && e.Dato2 > 0) range = e.Dato2;
        } else if (e.Tipo == 0xE0) {
            const int32_t valore = e.Dato2 * 128 + e.Dato1;
            // With range 2, a wheel value of 12288 gives 2 x 4096 / 8192 = 1 semitone. The range
            // is fixed per bend, so a later range change affects only the bends after it.
            const float scarto = static_cast<float>(range) * static_cast<float>(valore - 8192) * (1.0f / 8192.0f);
            bend.push_back({e.Tick, scarto, range});
            piegato = piegato || std::abs(valore - 8192) > 100;
        }
    }
    return piegato;
}

// Notes in note-on order; a note-off completes the oldest open note of its pitch.
std::vector<TNotaPad> LeggiNotePad(const TArrayEventi& traccia, uint8_t canale, int32_t divisione) {
    std::vector<TNotaPad> note;
    std::array<std::deque<size_t>, 128> aperte;
    for (size_t i = 0; i < traccia.size(); ++i) {
        const TEventoMidi& e = traccia[i];
        if (!e.DelCanale(canale)) continue;
        std::deque<size_t>& coda = aperte[e.Dato1 & 0x7F];
        if (e.ENotaOn()) {
            coda.push_back(note.size());
            note.push_back({i, 0, false, e.Tick, e.Tick + divisione, e.Dato1, e.Dato2});
        } else if (e.ENota() && !coda.empty()) {
            // For one pitch struck at 0 and 10 and released at 20 and 30, the notes are 0 to 20
            // and 10 to 30.
            TNotaPad& n = note[coda.front()];
            coda.pop_front();
            n.Off = i;
            n.HaOff = true;
            n.Fine = e.Tick;
        }
    }
    return note;
}

class TCurvaBend {
public:
    // Keeps a reference, so the vector must outlive the curve; the searches need its ticks
    // ascending.
    explicit TCurvaBend(const std::vector<TBendPad>& bend) : bend_(bend) {}
    // The last bend at or before the tick (nullptr when none).
    const TBendPad* Al(int64_t tick) const {
        const auto dopo = std::upper_bound(bend_.begin(), bend_.end(), tick,
                                           [](int64_t t, const TBendPad& b) { return t < b.Tick; });
        return dopo == bend_.begin() ? nullptr : &*std::prev(dopo);
    }
    double ScartoAl(int64_t tick) const {
        const TBendPad* b = Al(tick);
        return b ? b->Scarto : 0.0;
    }
    int32_t RangeAl(int64_t tick) const {
        const TBendPad* b = Al(tick);
        return b && b->Range > 0 ? b->Range : 2;
    }
    // The first bend after t and before the limit, else the limit.
    int64_t Prossimo(int64_t t, int64_t limite) const {
        const auto dopo = std::upper_bound(bend_.begin(), bend_.end(), t,
                                           [](int64_t x, const TBendPad& b) { return x < b.Tick; });
        // The result is strictly after t, which is what makes the walk in GradiniNota advance.
        return dopo != bend_.end() && dopo->Tick < limite ? dopo->Tick : limite;
    }

private:
    const std::vector<TBendPad>& bend_;
};

std::vector<TGradino> GradiniNota(const TNotaPad& n, const TCurvaBend& curva, const TMappaTempo& mappa,
                                  int32_t divisione) {
    std::vector<TGradino> gradini;
    for (int64_t t = n.Inizio; t < n.Fine;) {
        const int64_t prossimo = curva.Prossimo(t, n.Fine);
        const double p = n.Altezza + curva.ScartoAl(t);
        const int32_t intero = static_cast<int32_t>(platform::Arrotonda(p));
        // A stretch between bends counts as a step when it lasts 200 ms or more and lies within
        // 0.35 semitones of a whole pitch. Shorter or more off-pitch stretches add nothing here,
        // and stretches of the same pitch on both sides of them merge into one step.
        if (MsTraTick(mappa, divisione, t, prossimo) >= 200 && std::abs(p - intero) < 0.35) {
            if (!gradini.empty() && gradini.back().Altezza == intero)
                gradini.back().Fine = prossimo;
            else
                gradini.push_back({t, prossimo, intero});
        }
        t = prossimo;
    }
    if (gradini.empty()) gradini.push_back({n.Inizio, n.Fine, n.Altezza});
    // Closes the holes left by skipped stretches, so the steps cover the note without gaps. If
    // pitch 60 dwells from 0 to 480 and 61 from 500 to 960, the first step is extended to 500.
    gradini.front().Inizio = n.Inizio;
    gradini.back().Fine = n.Fine;
    for (size_t k = 0; k + 1 < gradini.size(); ++k) gradini[k].Fine = gradini[k + 1].Inizio;
    return gradini;
}

// Whether some other note with a note-off starts before a tick and ends after another: the
// notes are in note-on order, and for every prefix the two latest ends are kept.
class TSovrapposizioni {
public:
    explicit TSovrapposizioni(const std::vector<TNotaPad>& note) : note_(note) {
        int64_t primo = std::numeric_limits<int64_t>::min(), secondo = primo;
        size_t chi = kNessuno;
        for (size_t k = 0; k < note.size(); ++k) {
            if (note[k].HaOff) {
                // Notes 0 to 480, 0 to 960 and 240 to 600 leave 960 (second note) as the latest
                // end and 600 as the runner-up. The runner-up answers for the second note itself,
                // which must not count as its own overlap.
                if (note[k].Fine > primo) {
                    secondo = primo;
                    primo = note[k].Fine;
                    chi = k;
                } else {
                    secondo = std::max(secondo, note[k].Fine);
                }
            }
            // Pushed for notes without a note-off too, so that entry k matches note k.
            prefisso_.push_back({primo, secondo, chi});
        }
    }
    bool AltraSuona(size_t nota, int64_t iniziaPrima, int64_t finisceDopo) const {
        const auto fine = std::lower_bound(note_.begin(), note_.end(), iniziaPrima,
                                           [](const TNotaPad& n, int64_t t) { return n.Inizio < t; });
        if (fine == note_.begin()) return false;
        const TPrefisso& p = prefisso_[static_cast<size_t>(fine - note_.begin()) - 1];
        return (p.Chi == nota ? p.Secondo : p.Primo) > finisceDopo;
    }

private:
    static constexpr size_t kNessuno = static_cast<size_t>(-1);
    struct TPrefisso {
        int64_t Primo, Secondo;
        size_t Chi;
    };
    const std::vector<TNotaPad>& note_;
    std::vector<TPrefisso> prefisso_;
};

void VibratoGradino(TArrayEventi& aggiunti, uint8_t canale, const TGradino& g, const TCurvaBend& curva,
                    const TMappaTempo& mappa, int32_t divisione) {
    constexpr long double kDuePi = 2.0L * std::numbers::pi_v<long double>;
    const int64_t s0 = g.Inizio + (g.Fine - g.Inizio) / 3;
    // Ticks in 15 ms: 480 x 15000 / 500000 gives 14. TempoAlTick is never 0, so the division
    // holds, and the minimum of 1 keeps the loop moving.
    const int64_t passo = std::max<int64_t>(1, int64_t{divisione} * 15000 / TempoAlTick(mappa, s0));
    for (int64_t t = s0; t < g.Fine - passo; t += passo) {
        const long double s = MsTraTick(mappa, divisione, s0, t) / 1000.0L;
        // Bending the time axis makes the 5.5 Hz rate drift by 8 percent either way (0.0334545 /
        // 0.4181818), once every 0.418 seconds.
        const long double tempoFase = s + (1 - std::cos(kDuePi * s / 0.4181818L)) * 0.0334545L / kDuePi;
        const long double onda = std::sin(kDuePi * 5.5L * tempoFase);
        // The depth is 12 cents, faded in over the first 0.364 seconds (two cycles at 5.5 Hz) and
        // swelling by up to a quarter.
        const long double cent =
            (1 + 0.25L * std::sin(kDuePi * s / 0.6727273L)) * std::min(1.0L, s / 0.3636364L) * 12;
        // Cents become wheel units through the range in force: 12 cents at range 2 are 12 / 100 /
        // 2 x 8192, about 492 either side of 8192.
        const int64_t valore = platform::Arrotonda(
                                   static_cast<double>(cent * onda / 100 / curva.RangeAl(t) * 8192)) + 8192;
        const int32_t v = static_cast<int32_t>(std::clamp<int64_t>(valore, 0, 16383));
        aggiunti.push_back(EventoBend(t, canale, v, kOrdineVibrato));
    }
    aggiunti.push_back(EventoBend(g.Fine, canale, kCentroBend, kOrdineCentro));
}

void RiarticolaNota(TArrayEventi& traccia, TArrayEventi& aggiunti, uint8_t canale, const TNotaPad& n,
                    size_t indice, const TSovrapposizioni& altre, const TCurvaBend& curva, const TMappaTempo& mappa,
                    int32_t divisione) {
    const std::vector<TGradino> gradini = GradiniNota(n, curva, mappa, divisione);
    const int32_t prima = std::clamp(gradini.front().Altezza, 0, 127);
    // The original pair of events becomes the first step; later steps are new events kept in
    // aggiunti, so the track does not grow and the indices in the notes stay valid.
    traccia[n.On].Dato1 = static_cast<uint8_t>(prima);
    traccia[n.Off].Dato1 = static_cast<uint8_t>(prima);
    traccia[n.Off].Tick = gradini.front().Fine;
    for (size_t k = 1; k < gradini.size(); ++k) {
        const int32_t altezza = std::clamp(gradini[k].Altezza, 0, 127);
        aggiunti.push_back(EventoNota(gradini[k].Inizio, canale, altezza, n.Velocita, kOrdineOnGradino));
        aggiunti.push_back(EventoNotaOff(gradini[k].Fine, canale, altezza, 0, kOrdineOffGradino));
    }
    for (const TGradino& g : gradini) {
        if (MsTraTick(mappa, divisione, g.Inizio, g.Fine) <= 450) continue;
        // The wheel moves the whole channel, so there is no vibrato if another note starts before
        // the step ends and still sounds after the point, one third in, where the vibrato would
        // begin.
        if (altre.AltraSuona(indice, g.Fine, g.Inizio + (g.Fine - g.Inizio) / 3)) continue;
        VibratoGradino(aggiunti, canale, g, curva, mappa, divisione);
    }
}

void RiarticolaCanale(TArrayEventi& traccia, uint8_t canale, const TMappaTempo& mappa, int32_t divisione) {
    std::vector<TBendPad> bend;
    if (!LeggiBendPad(traccia, canale, bend)) return;
    const std::vector<TNotaPad> note = LeggiNotePad(traccia, canale, divisione);
    // Runs after the bends and notes have been read, since it overwrites the wheel values that the
    // steps are derived from. The events stay in the track as centre values (64 x 128 = 8192).
    for (TEventoMidi& e : traccia)
        if (e.Tipo == 0xE0 && e.Canale == canale) {
            e.Dato1 = 0;
            e.Dato2 = 64;
        }
    const TCurvaBend curva(bend);
    const TSovrapposizioni altre(note);
    TArrayEventi aggiunti;
    for (size_t k = 0; k < note.size(); ++k)
        if (note[k].HaOff) RiarticolaNota(traccia, aggiunti, canale, note[k], k, altre, curva, mappa, divisione);
    traccia.insert(traccia.end(), aggiunti.begin(), aggiunti.end());
}

}  // namespace

void RiarticolaBendPad(TArrayEventi& traccia, const TCanaliPasso& canali, const TMappaTempo& mappa,
                       int32_t divisione) {
    if (divisione < 1) divisione = 480;
    // Pairing and the binary searches rely on ascending ticks. The second sort places the moved
    // note-offs and the appended events, once no channel needs its indices any more.
    OrdinaEventi(traccia);
    for (uint8_t c = 0; c < 16; ++c)
        if (canali[c]) RiarticolaCanale(traccia, c, mappa, divisione);
    OrdinaEventi(traccia);
}
