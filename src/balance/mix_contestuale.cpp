/*
 * Derives a static gain for a channel by comparing its loudness, window by window, with the power
 * sum of the other parts sounding then. GuadagnoRitmicoMix shifts copies of the profiles, narrows
 * the inclusion list and hands both to GuadagnoMixContestuale, which reduces the differences to a
 * median, two counts and one correction. The window tests share a TAmbitoMix, whose peaks must be
 * filled before Attivo or Insieme runs. The description parser at the end stands apart from this.
 */
#include "balance/mix_contestuale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "platform/unita.h"

namespace {

constexpr double kSoglia = -65.0;
constexpr double kSottoPicco = 25.0;
constexpr double kSottoPiuForte = 18.0;
// Lies below kSoglia, so the first usable window replaces it, and a channel without one keeps it.
constexpr double kNessuno = -120.0;
constexpr int32_t kMinFinestre = 30;

struct TAmbitoMix {
    const TProfiliLoudness& profili;
    const std::vector<bool>& inclusi;
    std::vector<double> picchi;
};

// The bounds checks of the window tests are gathered here: the lists may differ in length, and a
// window past the end of a shorter profile counts as not sounding. NaN and infinities stop here
// too, before they can spoil a sum.
bool Usabile(const TAmbitoMix& a, size_t c, size_t i) {
    if (c >= a.profili.size() || c >= a.inclusi.size() || !a.inclusi[c] || i >= a.profili[c].size()) return false;
    const double v = a.profili[c][i];
    return std::isfinite(v) && v > kSoglia;
}

// Usable and within 25 dB of the channel's own peak.
bool Attivo(const TAmbitoMix& a, size_t c, size_t i) {
    return Usabile(a, c, i) && a.profili[c][i] >= a.picchi[c] - kSottoPicco;
}

// Tests with Usabile, not Attivo, because Attivo reads the very peaks computed here.
std::vector<double> Picchi(const TAmbitoMix& a) {
    std::vector<double> picchi(a.profili.size(), kNessuno);
    for (size_t c = 0; c < a.profili.size(); ++c) {
        for (size_t i = 0; i < a.profili[c].size(); ++i) {
            if (Usabile(a, c, i)) picchi[c] = std::max(picchi[c], a.profili[c][i]);
        }
    }
    return picchi;
}

// The power sum in dB of the others in the window that form its ensemble, or false when
// fewer than two do.
bool Insieme(const TAmbitoMix& a, size_t canale, size_t i, double& livello) {
    double piuForte = kNessuno;
    for (size_t c = 0; c < a.profili.size(); ++c) {
        if (c != canale && Attivo(a, c, i)) piuForte = std::max(piuForte, a.profili[c][i]);
    }
    // A second pass is needed because the limit depends on the loudest part: with others at -20,
    // -20 and -40 dB it is -38, so the third is left out and the sum is about -17 dB.
    double somma = 0.0;
    int32_t quanti = 0;
    for (size_t c = 0; c < a.profili.size(); ++c) {
        if (c == canale || !Attivo(a, c, i) || a.profili[c][i] < piuForte - kSottoPiuForte) continue;
        somma += platform::PotenzaDaDb(a.profili[c][i]);
        ++quanti;
    }
    if (quanti < 2) return false;
    livello = platform::DbDaPotenza(somma);
    return true;
}

// The whole text as one integer with an optional sign.
bool LeggiIntero(std::string_view testo, int32_t& valore) {
    // std::from_chars takes a minus but no plus, so one plus is removed first.
    if (!testo.empty() && testo[0] == '+') testo.remove_prefix(1);
    if (testo.empty() || testo[0] == '+') return false;
    const auto esito = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    return esito.ec == std::errc() && esito.ptr == testo.data() + testo.size();
}

}  // namespace

bool CanaleRitmicoMix(int32_t programma) { return (programma >= 32 && programma <= 39) || programma == 128; }

double GuadagnoMixContestuale(int32_t canale, const TCanaliMix& canali, double aumentoMassimo, double& rapporto,
                              int32_t& finestre) {
    const TProfiliLoudness& profili = canali.Profili;
    const std::vector<int32_t>& programmi = canali.Programmi;
    const std::vector<bool>& inclusi = canali.Inclusi;
    rapporto = 0.0;
    finestre = 0;
    if (canale < 0) return 0.0;
    const size_t ch = static_cast<size_t>(canale);
    if (ch >= profili.size() || ch >= programmi.size() || ch >= inclusi.size() || !inclusi[ch]) return 0.0;
    const bool batteria = programmi[ch] == 128;
    const double obiettivo = -10.0;
    const double pavimento = batteria ? -120.0 : -20.0;

    TAmbitoMix ambito{profili, inclusi, {}};
    ambito.picchi = Picchi(ambito);
    std::vector<double> scarti;
    int32_t attive = 0, forti = 0, sepolte = 0;
    for (size_t i = 0; i < profili[ch].size(); ++i) {
        if (!Attivo(ambito, ch, i)) continue;
        ++attive;
        double insieme = 0.0;
        if (!Insieme(ambito, ch, i, insieme)) continue;
        const double scarto = profili[ch][i] - insieme;
        scarti.push_back(scarto);
        if (scarto > obiettivo + 0.5) ++forti;
        if (scarto < pavimento - 0.5) ++sepolte;
    }
    finestre = static_cast<int32_t>(scarti.size());
    // With 100 active windows, 50 must have an ensemble; with 40, the minimum of 30 decides. On
    // this return rapporto is still 0 while finestre already holds the count.
    if (finestre < kMinFinestre || 2 * finestre < attive) return 0.0;
    std::sort(scarti.begin(), scarti.end());
    rapporto = scarti[scarti.size() / 2];
    // A drum median of -14 dB asks for 4 dB, limited to aumentoMassimo; a median from -11 to -10
    // is left alone.
    if (batteria && aumentoMassimo > 0.0 && rapporto < obiettivo - 1.0) return std::min(aumentoMassimo, obiettivo - rapporto);
    // When 60 % of the windows exceed -9.5 dB the median does too, so the cut is at least 0.5 dB;
    // a median of -6 gives -4.
    if (forti * 5 >= finestre * 3) return -std::min(std::max(rapporto - obiettivo, 0.0), 12.0);
    if (sepolte * 5 >= finestre * 4) return std::min(std::max(pavimento - rapporto, 0.0), 2.0);
    return 0.0;
}

double GuadagnoRitmicoMix(int32_t canale, const TCanaliMix& canali, double aumentoMassimo,
                          const std::vector<double>& guadagni, double& rapporto, int32_t& finestre) {
    const TProfiliLoudness& profili = canali.Profili;
    const std::vector<int32_t>& programmi = canali.Programmi;
    const std::vector<bool>& inclusi = canali.Inclusi;
    rapporto = 0.0;
    finestre = 0;
    if (canale < 0) return 0.0;
    const size_t ch = static_cast<size_t>(canale);
    if (ch >= programmi.size() || ch >= profili.size() || !CanaleRitmicoMix(programmi[ch])) return 0.0;
    std::vector<bool> privati(profili.size(), false);
    TProfiliLoudness spostati(profili.size());
    for (size_t c = 0; c < profili.size(); ++c) {
        if (c >= inclusi.size() || c >= programmi.size() || !inclusi[c]) continue;
        // Another rhythmic channel never enters the ensemble, so the result for the bass does not
        // depend on the drums, nor the reverse.
        if (c != ch && CanaleRitmicoMix(programmi[c])) continue;
        privati[c] = true;
        const double spostamento = (c == ch || c >= guadagni.size()) ? 0.0 : guadagni[c];
        spostati[c] = profili[c];
        for (double& v : spostati[c]) v += spostamento;
    }
    return GuadagnoMixContestuale(canale, {spostati, programmi, privati}, aumentoMassimo, rapporto, finestre);
}

int32_t ProgrammaDescrizioneCanale(const std::string& descrizione) {
    size_t apre = descrizione.find('(');
    while (apre != std::string::npos) {
        const size_t chiude = descrizione.find(')', apre + 1);
        if (chiude == std::string::npos) return -1;
        int32_t numero = -1;
        if (LeggiIntero(std::string_view(descrizione).substr(apre + 1, chiude - apre - 1), numero) && numero >= 0 &&
            numero <= 127) {
            return numero;
        }
        // The search resumes after the closing parenthesis: "Basso (slap) (36)" gives 36.
        apre = descrizione.find('(', chiude + 1);
    }
    return -1;
}
