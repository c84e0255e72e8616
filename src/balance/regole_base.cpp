/*
 * Gives the stems their first contextual gain curve, which the later rules then modify. For a
 * stem, CurvaBase takes the role of its channel window by window, Obiettivo turns role and level
 * into a wanted gain or none, RiempiObiettivi closes the gaps and Leviga limits the slope. The
 * curve goes to x.Inviluppi, while x.Classificate, x.Incerte and x.Rapporto collect what the
 * report says. The role map has to be ready before RegolaBaseRuoli is called.
 */
#include <algorithm>
#include <optional>

#include "analysis/bilancia_livelli.h"
#include "balance/curve_ruoli.h"
#include "balance/regole_contesto.h"
#include "balance/regole_volume.h"
#include "midi/evento_midi.h"
#include "platform/unita.h"

namespace {

// Window counts of one stem for its report line. They overlap: the four flag counts are taken
// before the role is decided, so one window can add to several.
struct TConteggiBase {
    int32_t Protagonista = 0;
    int32_t Accompagnamento = 0;
    int32_t Risposte = 0;
    int32_t Abbellimenti = 0;
    int32_t Soli = 0;
    int32_t Candidati = 0;
};

bool ProtagonistaAlmenoUnSecondo(const TContestoRuoli& x, int32_t c) {
    const TRuoliCanale& ruoli = x.Mappa[static_cast<size_t>(c)];
    return std::any_of(ruoli.begin(), ruoli.end(), [](const TRuoloLocale& r) { return r.Ruolo == rmProtagonista; });
}

// The power sum of the other stems that do not lead in the second, drums and basses with
// their static gain; nothing when none sounds.
std::optional<double> RiferimentoAltri(const TContestoRuoli& x, int32_t i, int32_t w) {
    double somma = 0.0;
    bool alcuno = false;
    for (int32_t j = 0; j < NumeroStem(x); ++j) {
        const int32_t c = x.Canali[static_cast<size_t>(j)];
        double livello = 0.0;
        if (j == i || c < 0 || c == x.CanaleGuida || !LivelloStem(x, j, w, livello)) continue;
        const TRuoloLocale* r = SecondoCanale(x, c, w);
        // Another leading part would raise the reference and make this stem look too soft, so only
        // the parts behind the lead are summed.
        if (r != nullptr && r->Ruolo == rmProtagonista) continue;
        double statico = 0.0;
        if ((c == kCanaleBatteria || EBasso(x.Programmi[static_cast<size_t>(j)])) && GuadagnoStatico(x, j, statico)) livello += statico;
        somma += platform::PotenzaDaDb(livello);
        alcuno = true;
    }
    if (!alcuno) return std::nullopt;
    return platform::DbDaPotenza(somma);
}

// The gain the window asks for, unknown where nothing tells.
std::optional<double> Obiettivo(TContestoRuoli& x, int32_t i, int32_t w, const TRuoloLocale& r, TConteggiBase& n) {
    n.Risposte += r.RispostaGuida;
    n.Abbellimenti += r.Abbellimento;
    n.Soli += r.SoloStrumentaleCerto;
    n.Candidati += r.CandidatoLungoIncerto;
    // The order of the tests matters: a base role keeps its static gain whatever its other flags
    // say, and an uncertain long candidate is left at 0 before it can be taken for a solo phrase.
    if (r.Ruolo == rmBase) {
        double statico = 0.0;
        if (GuadagnoStatico(x, i, statico)) return statico;
        return std::nullopt;
    }
    if (r.CandidatoLungoIncerto) {
        ++n.Protagonista;
        ++x.Incerte;
        return 0.0;
    }
    if (EFraseSolista(r)) {
        ++n.Protagonista;
        ++x.Classificate;
        return 0.0;
    }
    // From here on a reference is required, so even a certain accompaniment stays unknown and
    // counts as uncertain where no other stem sounds.
    const std::optional<double> riferimento = RiferimentoAltri(x, i, w);
    if (!riferimento) {
        ++x.Incerte;
        return std::nullopt;
    }
    const double rel = x.Profili[static_cast<size_t>(i)][static_cast<size_t>(w)] - *riferimento;
    if (AccompagnamentoCerto(r)) {
        ++n.Accompagnamento;
        return 0.0;
    }
    if (r.Ruolo == rmProtagonista && r.Confidenza >= 0.8) {
        ++n.Protagonista;
        ++x.Classificate;
        double g = 0.0;
        // A lead more than 7 dB above the others is brought to +6, one more than 3 dB below them
        // is raised towards -1 by at most 6 dB. So rel 10 gives -4, rel -5 gives +4 and rel -10
        // gives +6; between the limits the gain is 0.
        if (rel > 7.0) {
            g = 6.0 - rel;
        } else if (rel < -3.0) {
            g = std::min(-1.0 - rel, 6.0);
        }
        return std::clamp(g, -36.0, 6.0);
    }
    ++x.Incerte;
    return 0.0;
}

// Unknown targets: an audible window holds the last known one, a silent window takes the
// next; the median of the known ones before the first and after the last.
std::vector<double> RiempiObiettivi(const std::vector<std::optional<double>>& obiettivi, const std::vector<bool>& udibile) {
    TProfiloLoudness noti;
    for (const std::optional<double>& o : obiettivi) {
        if (o) noti.push_back(*o);
    }
    const double mediana = noti.empty() ? 0.0 : MedianaInviluppo(noti);
    const size_t n = obiettivi.size();
    // The backward pass stores for each window the next known target. With -2, unknown, -6, the
    // middle window becomes -2 if audible and -6 if silent. Silence ahead of the first known
    // target takes that target, not the median.
    std::vector<double> prossimo(n);
    double dopo = mediana;
    for (size_t w = n; w-- > 0;) {
        if (obiettivi[w]) dopo = *obiettivi[w];
        prossimo[w] = dopo;
    }
    std::vector<double> pieni(n);
    double prima = mediana;
    for (size_t w = 0; w < n; ++w) {
        if (obiettivi[w]) {
            prima = *obiettivi[w];
            pieni[w] = prima;
        } else {
            pieni[w] = udibile[w] ? prima : prossimo[w];
        }
    }
    return pieni;
}

// Towards the mean of the targets within 5 windows: down 0.3 dB, up 0.1 dB per window while
// the stem sounds, at once across silence.
TProfiloLoudness Leviga(const std::vector<double>& obiettivi, const std::vector<bool>& udibile) {
    const size_t n = obiettivi.size();
    TProfiloLoudness curva(n);
    double attuale = n > 0 ? obiettivi[0] : 0.0;
    for (size_t w = 0; w < n; ++w) {
        // The mean covers up to 11 windows and is divided by the number really present, so the
        // ends of the song are not pulled towards 0.
        const size_t da = w >= 5 ? w - 5 : 0;
        const size_t a = std::min(n - 1, w + 5);
        double somma = 0.0;
        for (size_t k = da; k <= a; ++k) somma += obiettivi[k];
        const double media = somma / static_cast<double>(a - da + 1);
        const double passo = media < attuale ? 0.3 : 0.1;
        // The step is limited to the remaining distance, so the curve lands on the mean without
        // passing it. With a steady mean 3 dB lower, a sounding stem needs ten windows, one
        // second, to get there.
        attuale = udibile[w] ? attuale + std::max(-passo, std::min(passo, media - attuale)) : media;
        curva[w] = attuale;
    }
    return curva;
}

void CurvaBase(TContestoRuoli& x, int32_t i) {
    const int32_t c = x.Canali[static_cast<size_t>(i)];
    const int32_t finestre = static_cast<int32_t>(x.Profili[static_cast<size_t>(i)].size());
    std::vector<std::optional<double>> obiettivi(static_cast<size_t>(finestre));
    std::vector<bool> udibile(static_cast<size_t>(finestre));
    TConteggiBase n;
    for (int32_t w = 0; w < finestre; ++w) {
        double livello = 0.0;
        udibile[static_cast<size_t>(w)] = LivelloStem(x, i, w, livello);
        const TRuoloLocale* r = SecondoCanale(x, c, w);
        // Silent windows and those without an active role stay unknown here and are filled from
        // their neighbours.
        if (udibile[static_cast<size_t>(w)] && r != nullptr && r->Attivo) {
            obiettivi[static_cast<size_t>(w)] = Obiettivo(x, i, w, *r, n);
        }
    }
    x.Inviluppi[static_cast<size_t>(i)] = Leviga(RiempiObiettivi(obiettivi, udibile), udibile);
    x.Rapporto += "ruoli " + NomeFileStem(x.Stem[static_cast<size_t>(i)]) + ": " + std::to_string(n.Protagonista) +
                  " finestre protagonista, " + std::to_string(n.Accompagnamento) + " accompagnamento, " +
                  std::to_string(n.Risposte) + " risposte al canto, " + std::to_string(n.Abbellimenti) +
                  " abbellimenti brevi, " + std::to_string(n.Soli) + " finestre di solo strumentale certo, " +
                  std::to_string(n.Candidati) + " candidate lunghe incerte; ";
}

}  // namespace

void RegolaBaseRuoli(TContestoRuoli& x) {
    if (!BilanciaAttiva()) return;
    for (int32_t i = 0; i < NumeroStem(x); ++i) {
        const size_t k = static_cast<size_t>(i);
        // With B off, even the drums get a flat curve as long as their profile, so that
        // ValoreCurva finds a 0 there instead of failing on an empty curve.
        if (!RegolaVolumeAttiva('B')) {
            if (k < x.Profili.size()) x.Inviluppi[k].assign(x.Profili[k].size(), 0.0);
            continue;
        }
        const int32_t c = x.Canali[k];
        // Stems skipped here keep the curve they came with, which is empty when
        // CalcolaGuadagniRuoli has just set it up.
        if (k >= x.Profili.size() || k >= x.Programmi.size() || k >= x.Misurati.size() || !x.Misurati[k] || c < 0 ||
            c == kCanaleBatteria) {
            continue;
        }
        // A bass is given a curve only if it leads for at least one second of the song.
        if (EBasso(x.Programmi[k]) && !ProtagonistaAlmenoUnSecondo(x, c)) continue;
        CurvaBase(x, i);
    }
}
