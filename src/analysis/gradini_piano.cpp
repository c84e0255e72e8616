/*
 * Finds sudden drops in a piano channel's velocities and works out the lift that turns them into a
 * gradual descent. CostruisciGradiniPiano sorts the notes and compares the level in the window
 * before a note with the level in the window after it. ApplicaGradiniPiano must get the same
 * finestra that came with the list, because the lift shrinks in proportion to it.
 */
#include "analysis/gradini_piano.h"

#include <algorithm>
#include <cstdlib>

#include "platform/arrotonda.h"

namespace {

std::vector<int32_t> Velocita(const TNotePianoRacc& note, size_t da, size_t a) {
    std::vector<int32_t> v;
    for (size_t i = da; i < a; ++i) v.push_back(note[i].Velocita);
    return v;
}

// Binary search for the first note at or after the tick: the notes must already be sorted by Tick.
size_t PrimaDa(const TNotePianoRacc& note, int64_t tick) {
    return static_cast<size_t>(std::lower_bound(note.begin(), note.end(), tick,
                                                [](const TNotaPianoRacc& n, int64_t t) { return n.Tick < t; }) -
                               note.begin());
}

}  // namespace

int32_t PercentileRacc(std::vector<int32_t> valori, double q) {
    if (valori.empty()) return 0;
    std::sort(valori.begin(), valori.end());
    const size_t n = valori.size();
    const auto indice = static_cast<size_t>(static_cast<double>(n - 1) * q + 0.5);
    return valori[std::min(n - 1, indice)];
}

int32_t CostruisciGradiniPiano(TNotePianoRacc note, uint16_t divisione, int32_t soglia, TGradiniPianoRacc& gradini,
                               int64_t& finestra) {
    gradini.clear();
    finestra = 0;
    if (note.size() < 8) return 0;
    std::stable_sort(note.begin(), note.end(), [](const TNotaPianoRacc& a, const TNotaPianoRacc& b) { return a.Tick < b.Tick; });
    double somma = 0.0;
    for (const TNotaPianoRacc& n : note) somma += n.Velocita;
    const double media = somma / static_cast<double>(note.size());
    const auto k = static_cast<int32_t>(std::clamp<int64_t>(platform::Arrotonda(soglia * media / 700.0), 2, 5));
    finestra = 8 * static_cast<int64_t>(divisione);
    const std::vector<int32_t> tutte = Velocita(note, 0, note.size());
    const int32_t q25 = PercentileRacc(tutte, 0.25), q75 = PercentileRacc(tutte, 0.75);
    // A drop of at least k + 4 keeps Spinta at 4 or more. It must also reach 0.7 of the part's
    // ordinary spread: quartiles of 50 and 80 ask for 21.
    const int64_t calo = std::max<int64_t>(k + 4, platform::Arrotonda(0.7 * (q75 - q25)));
    for (const TNotaPianoRacc& n : note) {
        // Steps never overlap, so at most one covers a tick in ApplicaGradiniPiano.
        if (!gradini.empty() && n.Tick < gradini.back().Tick + finestra) continue;
        const size_t primo = PrimaDa(note, n.Tick);
        const std::vector<int32_t> prima = Velocita(note, PrimaDa(note, n.Tick - finestra), primo);
        const std::vector<int32_t> dopo = Velocita(note, primo, PrimaDa(note, n.Tick + finestra));
        if (prima.size() < 3 || dopo.size() < 3) continue;
        const int32_t alto = PercentileRacc(prima, 0.75), basso = PercentileRacc(dopo, 0.5);
        // The note itself must already sit at the lower level. With alto 80, basso 60 and k 3, the
        // lift is 17 and the ceiling 80.
        if (alto - basso >= calo && std::abs(n.Velocita - basso) <= 4) gradini.push_back({n.Tick, alto - basso - k, alto});
    }
    return static_cast<int32_t>(gradini.size());
}

int32_t ApplicaGradiniPiano(const TGradiniPianoRacc& gradini, int64_t finestra, int64_t tick, int32_t velocita) {
    if (finestra == 0) return velocita;
    const auto gradino = std::find_if(gradini.begin(), gradini.end(), [&](const TGradinoPianoRacc& g) {
        return g.Tick <= tick && tick < g.Tick + finestra;
    });
    if (gradino == gradini.end()) return velocita;
    // The fade is linear: a lift of 16 is worth 8 halfway through the window.
    const double resto = static_cast<double>(gradino->Tick + finestra - tick) * gradino->Spinta / static_cast<double>(finestra);
    const int64_t candidata = std::min<int64_t>(velocita + platform::Arrotonda(resto), gradino->Tetto);
    // A note already louder than Tetto gives a smaller candidate and keeps its own velocity.
    if (candidata >= velocita) velocita = static_cast<int32_t>(candidata);
    return std::min(velocita, 127);
}
