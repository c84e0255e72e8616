/*
 * Recognises note patterns for the classification: the figure a channel plays around a second,
 * repetition, the phrase around an attack, a line shared by the ensemble, and answers to the
 * guide. The searches are binary, so notes, attack groups and phrases must be sorted by start.
 * FiguraAttacchi and LineaInsieme both reduce what they find to a sequence of pitches and share
 * the span and repetition tests. An index from IndiceFrasi must exist before FraseDi can be asked.
 */
#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>

#include "balance/ruoli_mappa_interno.h"

namespace {

// Together with the next value this opens a window of 1.5 s: for second 10 from 9.75 up to, but
// not including, 11.25.
constexpr double kPrimaDelSecondo = 0.25;
constexpr double kDopoIlSecondo = 1.25;
constexpr double kTolleranzaAttacco = 0.025;
// The same gap as in the phrase builder, so that phrase lengths here and the guide's phrases
// follow one tolerance.
constexpr double kTolleranzaFrase = 0.15;
constexpr size_t kVociMassime = 32;

// Distinct values and their span; the values are keys 0..127.
void DistinteEAmbito(const std::vector<int32_t>& valori, int32_t& distinte, int32_t& ambito) {
    std::bitset<128> viste;
    int32_t minimo = 127;
    int32_t massimo = 0;
    for (int32_t v : valori) {
        // The mask keeps the index inside the 128 bits.
        viste.set(static_cast<size_t>(v & 0x7F));
        minimo = std::min(minimo, v);
        massimo = std::max(massimo, v);
    }
    distinte = static_cast<int32_t>(viste.count());
    // Without values the starting bounds 127 and 0 would give a span of -127. Keys 60, 64 and 67
    // give 7.
    ambito = valori.empty() ? 0 : massimo - minimo;
}

}  // namespace

// Reduces the attacks in the window to voices: notes within 0.025 s of a voice's first note merge
// into one mean pitch, so a chord counts as one step of the figure.
TFiguraAttacchi FiguraAttacchi(const std::vector<TNotaRuolo>& note, int32_t s) {
    TFiguraAttacchi figura;
    const double da = s - kPrimaDelSecondo;
    const double a = s + kDopoIlSecondo;
    auto it = std::lower_bound(note.begin(), note.end(), da,
                               [](const TNotaRuolo& nota, double t) { return nota.Inizio < t; });
    std::vector<int32_t> altezze;
    std::vector<int32_t> conteggi;
    double inizioVoce = 0.0;
    for (; it != note.end() && it->Inizio < a; ++it) {
        if (!altezze.empty() && std::fabs(it->Inizio - inizioVoce) <= kTolleranzaAttacco) {
            int32_t& media = altezze.back();
            int32_t& conteggio = conteggi.back();
            // Integer mean, cut at each step: 60, 64 and 67 give 62, then (62 * 2 + 67) / 3 = 63.
            media = (media * conteggio + it->Nota) / (conteggio + 1);
            ++conteggio;
            continue;
        }
        if (altezze.size() == kVociMassime) break;
        if (altezze.empty()) figura.T0 = it->Inizio;
        altezze.push_back(it->Nota);
        conteggi.push_back(1);
        inizioVoce = it->Inizio;
    }
    figura.Voci = static_cast<int32_t>(altezze.size());
    DistinteEAmbito(altezze, figura.Distinte, figura.Ambito);
    figura.Periodica = SequenzaPeriodica(altezze);
    return figura;
}

// Compares the sequence with itself shifted by 2 to 6 steps. For 60 64 67 60 64 67 60, a shift of
// 3 gives four pairs, all equal, so it is periodic. At least four pairs are needed, hence
// sequences under six values never qualify; a single repeated pitch is caught by the shift of 2.
bool SequenzaPeriodica(const std::vector<int32_t>& sequenza) {
    const size_t l = sequenza.size();
    for (size_t passo = 2; passo <= 6 && l >= 2 * passo; ++passo) {
        const size_t coppie = l - passo;
        size_t uguali = 0;
        for (size_t i = passo; i < l; ++i) uguali += sequenza[i] == sequenza[i - passo];
        if (coppie > 3 && static_cast<double>(uguali) >= 0.8 * static_cast<double>(coppie)) return true;
    }
    return false;
}

// Links each note to the first note of its phrase in one pass. The index keeps a pointer to the
// notes, so the vector must neither move nor change while the index is used.
TIndiceFrasi IndiceFrasi(const std::vector<TNotaRuolo>& note) {
    TIndiceFrasi indice;
    indice.Note = &note;
    indice.Indietro.resize(note.size());
    for (size_t i = 0; i < note.size(); ++i) {
        const bool unita = i > 0 && note[i - 1].Fine >= note[i].Inizio - kTolleranzaFrase;
        indice.Indietro[i] = unita ? indice.Indietro[i - 1] : i;
    }
    // NaN marks a phrase end not worked out yet.
    indice.Avanti.assign(note.size(), std::numeric_limits<double>::quiet_NaN());
    return indice;
}

bool FraseDi(TIndiceFrasi& indice, double t0, double& inizio, double& fine) {
    const std::vector<TNotaRuolo>& note = *indice.Note;
    // The small margin lets a start time find its note again despite rounding; on a chord it lands
    // on the first such note.
    auto it = std::lower_bound(note.begin(), note.end(), t0 - 0.001,
                               [](const TNotaRuolo& nota, double t) { return nota.Inizio < t; });
    if (it == note.end() || std::fabs(it->Inizio - t0) > 0.001) return false;
    const size_t primo = indice.Indietro[static_cast<size_t>(it - note.begin())];
    double& avanti = indice.Avanti[primo];
    // Walked once per phrase and kept at its first note, as neighbouring seconds of a long phrase
    // ask for the same end.
    if (std::isnan(avanti)) {
        avanti = note[primo].Fine;
        for (size_t j = primo + 1; j < note.size() && note[j].Inizio <= avanti + kTolleranzaFrase; ++j) {
            avanti = std::max(avanti, note[j].Fine);
        }
    }
    inizio = note[primo].Inizio;
    fine = avanti;
    return true;
}

// The mean pitches of the attack groups are read as one melody, whichever channels carry it; the
// channel asked about must share in at least two of the groups.
bool LineaInsieme(const std::vector<TAttaccoGruppo>& attacchi, int32_t canale, int32_t s) {
    const double da = s - kPrimaDelSecondo;
    const double a = s + kDopoIlSecondo;
    auto it = std::lower_bound(attacchi.begin(), attacchi.end(), da,
                               [](const TAttaccoGruppo& g, double t) { return g.Tempo < t; });
    const uint16_t bit = static_cast<uint16_t>(1u << canale);
    int32_t conCanale = 0;
    std::vector<int32_t> medie;
    for (; it != attacchi.end() && it->Tempo < a; ++it) {
        conCanale += (it->MascheraCanali & bit) != 0;
        medie.push_back(it->NotaMedia);
    }
    if (conCanale < 2 || medie.size() < 6) return false;
    int32_t distinte = 0;
    int32_t ambito = 0;
    DistinteEAmbito(medie, distinte, ambito);
    // Wants real movement: four different means across five semitones or more, without a repeating
    // pattern.
    return distinte >= 4 && ambito >= 5 && !SequenzaPeriodica(medie);
}

bool RispondeAllaGuida(const std::vector<TIntervalloFrase>& frasiGuida, double x) {
    // The guide's phrases follow each other with growing ends: look back from the last one
    // that starts by x while the ends can still be near x.
    auto it = std::upper_bound(frasiGuida.begin(), frasiGuida.end(), x,
                               [](double t, const TIntervalloFrase& f) { return t < f.Inizio; });
    while (it != frasiGuida.begin()) {
        --it;
        // For a guide phrase ending at 10.0, an answer may start from 9.5 to 10.5, so a slight
        // overlap still counts.
        if (std::fabs(x - it->Fine) <= 0.5) return true;
        // Earlier phrases end earlier still, so none of them can be near x any more.
        if (it->Fine < x - 0.5) return false;
    }
    return false;
}
