/*
 * Finds where the cymbals, kick and snare sound in a MIDI file, and works out how far a cymbal
 * class should be turned down or up against the other stems. LeggiColpiPiatti times the drum hits
 * and marks their 100 ms windows through ContaColpo and Marca. GuadagnoPiattiContestuale then
 * compares levels in the marked windows only and turns the median difference into a bounded gain.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "balance/piatti_interno.h"
#include "midi/mappa_tempo.h"
#include "midi/traccia_midi.h"
#include "platform/unita.h"

namespace {


// Both ends are included; the list grows on demand, so its length is the last marked window plus
// one and readers must check the index.
void Marca(TFinestrePiatti& finestre, int64_t da, int64_t a) {
    if (a < da) return;
    if (static_cast<int64_t>(finestre.size()) <= a) finestre.resize(static_cast<size_t>(a + 1), false);
    for (int64_t w = da; w <= a; ++w) finestre[static_cast<size_t>(w)] = true;
}

void ContaColpo(const TEventoMidi& e, double t, bool modoRock, TColpiPiatti& colpi) {
    const int32_t k = ClasseNotaBatteria(e.Dato1);
    // Class 2 is never counted, and classes 3 and 4 only in rock mode.
    if (k == 2 || (!modoRock && k >= 3)) return;
    ++colpi.Colpi[k];
    colpi.VelocitaMassima[k] = std::max<int32_t>(colpi.VelocitaMassima[k], e.Dato2);
    if (k <= 1) {
        // The tail of the cymbal, past its attack: where it covers the band.
        const int64_t da = std::max<int64_t>(0, static_cast<int64_t>(std::ceil(10.0 * (t + 0.2))) - 1);
        // A hit at 1.0 s marks windows 11 to 14; the outer max keeps at least one window.
        Marca(colpi.Finestre[k], da, std::max(da, static_cast<int64_t>(std::ceil(10.0 * (t + 0.6))) - 2));
    } else if (e.Dato2 >= 64) {
        // Kick and snare mark the window of the hit and the next one, 10 and 11 for a hit at 1.0
        // s; hits softer than 64 are counted but mark nothing.
        const int64_t da = std::max<int64_t>(0, static_cast<int64_t>(std::floor(10.0 * t)));
        Marca(colpi.Finestre[k], da, da + 1);
    }
}

bool TraLe(int32_t nota, std::initializer_list<int32_t> note) {
    return std::find(note.begin(), note.end(), nota) != note.end();
}

}  // namespace

// General MIDI drum keys: 0 crash, china and splash, 1 ride, 3 kick, 4 snare, 2 everything else.
int32_t ClasseNotaBatteria(int32_t nota) {
    if (TraLe(nota, {49, 52, 55, 57})) return 0;
    if (TraLe(nota, {51, 53, 59})) return 1;
    if (TraLe(nota, {35, 36})) return 3;
    if (TraLe(nota, {38, 40})) return 4;
    return 2;
}

// Hits are added to colpi, which is not reset here; on failure it is left untouched.
bool LeggiColpiPiatti(const std::string& midi, bool modoRock, TColpiPiatti& colpi) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidiOrdinate(midi, divisione, eventi) || divisione == 0 || (divisione & 0x8000) != 0) return false;
    TOrologioTempo orologio;
    orologio.Divisione = divisione;
    orologio.Ordine = TOrdineDivisioni::odDivisionePoiMilione;
    for (const TEventoMidi& e : eventi) {
        // The clock must see every event, not just the drum notes, or tempo changes would be
        // missed.
        const double secondi = AvanzaOrologio(orologio, e);
        if (e.ENotaOn() && e.Canale == kCanaleBatteria && e.Dato2 >= 11) ContaColpo(e, secondi, modoRock, colpi);
    }
    return true;
}

double GuadagnoPiattiContestuale(const TClassePiatti& classePiatti, const TAltriPiatti& altriPiatti, double& rapporto,
                                 int32_t& finestreUsate) {
    const TProfiloLoudness& classe = classePiatti.Profilo;
    const TFinestrePiatti& finestre = classePiatti.Finestre;
    const bool fasciaAccompagnamento = classePiatti.FasciaAccompagnamento;
    const TProfiliLoudness& profili = altriPiatti.Profili;
    const std::vector<bool>& altri = altriPiatti.Altri;
    const std::vector<double>& guadagni = altriPiatti.Guadagni;
    const double basso = fasciaAccompagnamento ? -4.0 : -24.0;
    const double alto = fasciaAccompagnamento ? 2.0 : -12.0;
    const double taglio = fasciaAccompagnamento ? 3.5 : 6.0;
    const double rialzo = fasciaAccompagnamento ? 3.5 : 2.0;
    rapporto = 0.0;
    finestreUsate = 0;
    std::vector<double> differenze;
    for (size_t i = 0; i < classe.size(); ++i) {
        if (i >= finestre.size() || !finestre[i] || !std::isfinite(classe[i]) || classe[i] < -65.0) continue;
        std::vector<double> livelli;
        double forte = -120.0;
        for (size_t c = 0; c < altri.size() && c < profili.size() && c < guadagni.size(); ++c) {
            if (!altri[c] || i >= profili[c].size()) continue;
            const double l = profili[c][i] + guadagni[c];
            if (!std::isfinite(l) || l <= -55.0) continue;
            livelli.push_back(l);
            forte = std::max(forte, l);
        }
        double somma = 0.0;
        int32_t insieme = 0;
        for (double l : livelli) {
            // Stems more than 18 dB under the loudest are left out: of -20, -25 and -40 the last
            // is dropped. At least two must remain for the window to count.
            if (l < forte - 18.0) continue;
            somma += platform::PotenzaDaDb(l);
            ++insieme;
        }
        if (insieme < 2 || somma <= 0.0) continue;
        differenze.push_back(classe[i] + classePiatti.Spostamento - platform::DbDaPotenza(somma));
    }
    finestreUsate = static_cast<int32_t>(differenze.size());
    // Under 30 usable windows the gain and rapporto are 0, while finestreUsate still tells how
    // many there were.
    if (differenze.size() < 30) return 0.0;
    std::sort(differenze.begin(), differenze.end());
    const size_t n = differenze.size();
    rapporto = n % 2 == 1 ? differenze[n / 2] : (differenze[n / 2 - 1] + differenze[n / 2]) / 2.0;
    double esito = 0.0;
    // With limits -24 and -12, a median of -9 gives -3 dB and one of -2 gives -6, the largest cut;
    // -25 gives +1 if raising is allowed.
    if (rapporto > alto) {
        esito = -std::min(rapporto - alto, taglio);
    } else if (classePiatti.ConsentiRialzo && rapporto < basso) {
        esito = std::min(basso - rapporto, rialzo);
    }
    // Corrections under half a dB are dropped.
    return std::fabs(esito) < 0.5 ? 0.0 : esito;
}
