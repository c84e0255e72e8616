/*
 * Grades the bars of a song as quiet (0), middle (1) or loud (2) by how much is played in them.
 * Note velocities are summed per bar, smoothed over the neighbouring bars and compared with two
 * thresholds taken from the sorted smoothed values. Bars start at 1 and stay there when the file
 * cannot be loaded or the contrast is too small.
 */
#include "analysis/accordi.h"

#include <algorithm>

#include "analysis/note_midi_int.h"

namespace {

// The velocity sum of every bar, from the notes of the channels not left out.
std::vector<double> SommeBattute(const TNoteMidiIntArray& note, std::span<const int32_t> esclusi,
                                 std::span<const int64_t> inizi) {
    const size_t n = inizi.size();
    std::vector<double> somme(n, 0.0);
    // Fewer than eight bars leave the sums at zero, so alto is 0 and the levels stay at 1.
    if (n <= 7) return somme;
    // The last bar has no successor to mark its end, so it is given the length of the one before.
    const int64_t fineBrano = inizi[n - 1] + (inizi[n - 1] - inizi[n - 2]);
    for (const TNotaMidiInt& nota : note) {
        if (std::find(esclusi.begin(), esclusi.end(), int32_t{nota.Canale}) != esclusi.end()) continue;
        if (nota.Inizio < inizi[0] || nota.Inizio >= fineBrano) continue;
        somme[static_cast<size_t>(IndiceBattutaDaTick(inizi, nota.Inizio))] += nota.Velocita;
    }
    return somme;
}

}  // namespace

bool CalcolaIntensitaSezioni(const std::string& nomeFile, std::span<const int32_t> esclusi,
                             std::span<const int64_t> inizioBattuta, TIntensitaSezioniArray& livelli) {
    const size_t n = inizioBattuta.size();
    livelli.assign(n, 1);
    if (n == 0) return false;
    TNoteMidiIntArray note;
    uint16_t divisione = 0;
    if (!CaricaNoteMidiInt(nomeFile, note, divisione)) return false;
    const std::vector<double> somme = SommeBattute(note, esclusi, inizioBattuta);
    std::vector<double> lisciate(n);
    for (size_t i = 0; i < n; ++i) {
        // Up to eight bars, from four before to three after; near the ends the mean covers only
        // the bars that exist.
        const size_t da = i >= 4 ? i - 4 : 0;
        const size_t a = std::min(n - 1, i + 3);
        double somma = 0.0;
        for (size_t k = da; k <= a; ++k) somma += somme[k];
        lisciate[i] = somma / static_cast<double>(a - da + 1);
    }
    std::vector<double> ordinate = lisciate;
    std::sort(ordinate.begin(), ordinate.end());
    // With 20 bars trenta is 6, so basso is the 6th smallest value and alto the 15th.
    const size_t trenta = n * 3 / 10;
    const double basso = ordinate[trenta >= 1 ? trenta - 1 : 0];
    const double alto = ordinate[std::min(n - trenta, n - 1)];
    if (alto <= 0 || alto < 1.15 * basso) return true;
    for (size_t i = 0; i < n; ++i) livelli[i] = lisciate[i] <= basso ? 0 : lisciate[i] >= alto ? 2 : 1;
    return true;
}
