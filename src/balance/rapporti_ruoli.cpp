/*
 * Sets the loudness of rendered stems, in steps of 100 ms, beside the role their channel holds at
 * that second, and writes the result as a tab-separated table. SalvaDiagnosiBaseRuoli resolves
 * stems to channels, has the role map prepared and lets Riferimenti take song-wide medians; Riga
 * then makes each line, with ratios from Confronti and hints from Regole. TDiagnosi carries inputs
 * and medians between these steps. The role map is shared state, so its lock is held from before
 * it is prepared until the file is written.
 */
#include "balance/rapporti_ruoli.h"

#include <array>
#include <mutex>

#include "balance/curve_ruoli.h"
#include "balance/rapporti_ruoli_comuni.h"
#include "midi/evento_midi.h"
#include "platform/unita.h"

namespace {

// NaN marks a value that does not exist. Ordering tests against it are false, so it has to be
// tested with isnan.
const double kNessuno = std::nan("");

// Stem and Profili are references, so both must outlive this object. Canali runs parallel to Stem,
// with a negative entry for a stem that has no channel. MedianaPropria starts at zero rather than
// NaN, so Riferimenti must have run before Regole reads it.
struct TDiagnosi {
    const std::vector<std::string>& Stem;
    const TInviluppiRuoli& Profili;
    std::vector<int32_t> Canali;
    double MedianaBatteria = kNessuno;
    std::array<double, 16> MedianaPropria{};

    // The stem's level at window j, NaN when the window does not exist.
    double Livello(size_t k, size_t j) const {
        return k < Profili.size() && j < Profili[k].size() ? Profili[k][j] : kNessuno;
    }
    // The map is read by the second while levels come ten per second, so callers pass s = j / 10:
    // window 57 reads entry 5. The pointer aims into the shared map and is good only while the
    // lock is held; null means no channel or a second past the map's end.
    const TRuoloLocale* Ruolo(size_t k, size_t s) const {
        const int32_t c = Canali[k];
        if (c < 0) return nullptr;
        const TRuoliCanale& ruoli = StatoMappaRuoli.MappaRuoli[static_cast<size_t>(c)];
        return s < ruoli.size() ? &ruoli[s] : nullptr;
    }
};

double MedianaONa(const TProfiloLoudness& valori) { return valori.empty() ? kNessuno : MedianaInviluppo(valori); }

// Only active, audible windows enter the medians, so rests do not pull them down. The drum median
// comes from the first drum stem alone and stays NaN without one.
void Riferimenti(TDiagnosi& d) {
    for (size_t k = 0; k < d.Stem.size(); ++k) {
        if (d.Canali[k] != kCanaleBatteria) continue;
        TProfiloLoudness livelli;
        for (size_t j = 0; k < d.Profili.size() && j < d.Profili[k].size(); ++j) {
            const TRuoloLocale* r = d.Ruolo(k, j / 10);
            if (r != nullptr && r->Attivo && !LivelloSilenzioso(d.Profili[k][j])) livelli.push_back(d.Profili[k][j]);
        }
        d.MedianaBatteria = MedianaONa(livelli);
        break;
    }
    std::array<TProfiloLoudness, 16> propri;
    for (size_t k = 0; k < d.Stem.size() && k < d.Profili.size(); ++k) {
        for (size_t j = 0; d.Canali[k] >= 0 && j < d.Profili[k].size(); ++j) {
            const TRuoloLocale* r = d.Ruolo(k, j / 10);
            // Solo and base windows are left out, so a channel with a loud solo is still judged
            // against its ordinary level. Stems sharing a channel are pooled.
            if (r != nullptr && r->Attivo && (r->Ruolo == rmIncerto || r->Ruolo == rmAccompagnamento) &&
                !LivelloSilenzioso(d.Profili[k][j])) {
                propri[static_cast<size_t>(d.Canali[k])].push_back(d.Profili[k][j]);
            }
        }
    }
    for (size_t c = 0; c < 16; ++c) d.MedianaPropria[c] = MedianaONa(propri[c]);
}

const char* NomeRuolo(TRuoloMusicale r) {
    switch (r) {
        case rmProtagonista: return "protagonista";
        case rmAccompagnamento: return "accompagnamento";
        case rmBase: return "base";
        default: return "incerto";
    }
}

double Percento(double differenzaDb) { return platform::GuadagnoDaDb(differenzaDb) * 100.0; }

// The row's level against the drums, the active accompaniment and the soloists; the
// comparison value is the ratio to the accompaniment, or to the drums where none plays.
struct TConfronti {
    double Batteria = kNessuno;
    double Accompagnamento = kNessuno;
    double Solisti = kNessuno;
    double Confronto = kNessuno;
};

// The loop does not know which row it serves, so the row's own stem takes part too: a lone
// accompaniment is compared with itself and gets 100.
TConfronti Confronti(const TDiagnosi& d, size_t j, double v) {
    const bool silenzio = LivelloSilenzioso(v);
    const size_t s = j / 10;
    TConfronti c;
    if (!silenzio && !std::isnan(d.MedianaBatteria)) c.Batteria = Percento(v - d.MedianaBatteria);
    TProfiloLoudness accompagnamento;
    double somma = 0.0;
    bool solisti = false;
    for (size_t altro = 0; altro < d.Stem.size(); ++altro) {
        const double l = d.Livello(altro, j);
        const TRuoloLocale* r = d.Ruolo(altro, s);
        if (r == nullptr || !r->Attivo || LivelloSilenzioso(l)) continue;
        if (d.Canali[altro] != kCanaleBatteria && (r->Ruolo == rmAccompagnamento || r->Ruolo == rmBase) && r->Confidenza >= 0.8) {
            accompagnamento.push_back(l);
        }
        if (EFraseSolista(*r)) {
            somma += platform::PotenzaDaDb(l);
            solisti = true;
        }
    }
    double riferimento = kNessuno;
    if (!accompagnamento.empty()) {
        riferimento = MedianaInviluppo(accompagnamento);
        if (!silenzio) c.Confronto = c.Accompagnamento = Percento(v - riferimento);
    } else if (!std::isnan(d.MedianaBatteria)) {
        riferimento = d.MedianaBatteria;
        if (!silenzio) c.Confronto = c.Batteria;
    }
    // This is the whole solo group against the reference, not this row, so each audible row of the
    // window shows the same value.
    if (solisti && !silenzio && !std::isnan(riferimento)) c.Solisti = Percento(platform::DbDaPotenza(somma) - riferimento);
    return c;
}

// The rules worth a look at the window, joined by ",".
std::string Regole(const TDiagnosi& d, size_t k, double v, const TRuoloLocale& r, const TConfronti& c) {
    if (!r.Attivo || LivelloSilenzioso(v)) return "";
    std::string regole;
    const auto aggiungi = [&regole](const char* lettera) {
        if (!regole.empty()) regole += ',';
        regole += lettera;
    };
    if (EFraseSolista(r) && !std::isnan(c.Solisti) && std::fabs(c.Solisti - 110.0) > 0.1) aggiungi("G");
    if (r.CandidatoLungoIncerto && !std::isnan(c.Confronto) && c.Confronto > 110.0) aggiungi("I");
    const double propria = d.MedianaPropria[static_cast<size_t>(d.Canali[k])];
    // The band is lopsided: with a median of -20 dB, -24.5 and -16.5 are reported while -24 and
    // -17 pass. The question mark tells an uncertain role from an accompaniment.
    if ((r.Ruolo == rmIncerto || r.Ruolo == rmAccompagnamento) && !std::isnan(propria) &&
        (v - propria < -4.0 || v - propria > 3.0)) {
        aggiungi(r.Ruolo == rmAccompagnamento ? "F" : "F?");
    }
    return regole;
}

std::string Riga(const TDiagnosi& d, size_t k, size_t j, const TRuoloLocale& r) {
    const double v = d.Profili[k][j];
    const TConfronti c = Confronti(d, j, v);
    const auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    // The order of the cells must match the column titles in SalvaDiagnosiBaseRuoli and the
    // positions that the interval report reads back, such as the active flag in cell 4 counted
    // from 0.
    return RigaTab({Decimali(static_cast<double>(j) * 0.1, 1), std::to_string(d.Canali[k] + 1), NomeRuolo(r.Ruolo),
                    Decimali(r.Confidenza, 2), flag(r.Attivo), flag(r.RispostaGuida), flag(r.Abbellimento),
                    flag(r.SoloStrumentaleCerto), flag(r.CandidatoLungoIncerto),
                    LivelloSilenzioso(v) ? "NA" : Decimali(v, 1), NumeroONa(c.Batteria, 1),
                    NumeroONa(c.Accompagnamento, 1), NumeroONa(c.Solisti, 1), Regole(d, k, v, r, c)});
}

}  // namespace

void SalvaDiagnosiBaseRuoli(const std::string& nomeFile, const std::vector<std::string>& stem,
                            const TInviluppiRuoli& profili, int32_t canaleGuida) {
    if (nomeFile.empty()) return;
    std::lock_guard<std::recursive_mutex> blocco(StatoMappaRuoli.Blocco);
    TDiagnosi d{stem, profili, {}};
    bool guidaRenderizzata = false;
    for (const std::string& s : stem) {
        d.Canali.push_back(CanaleDaStem(s));
        // The test for 0 or more keeps a stem without a channel from matching a canaleGuida of -1.
        guidaRenderizzata = guidaRenderizzata || (d.Canali.back() >= 0 && d.Canali.back() == canaleGuida);
    }
    if (!PreparaRuoli(StatoMappaRuoli.SorgenteRuoli, canaleGuida, guidaRenderizzata)) return;
    Riferimenti(d);
    std::vector<std::string> righe = {
        "# Diagnosi sola lettura degli stem renderizzati; nessuna correzione MIDI/audio applicata dal report.",
        "# I suggerimenti indicano regole da valutare: non sono attivate automaticamente.",
        "# Silenzi/livelli <= -65 dB sono NA nei confronti e non generano suggerimenti.",
        "# Risposta=breve frase vicino alla fine del canto; abbellimento=breve frase isolata prima o sopra il canto. "
        "Entrambe sono in primo piano.",
        "# G contiene le escursioni sostenute rispetto alla mediana originale della frase solistica; accompagna le "
        "differenze volute tra sezioni. La guida entra nella classificazione solo se renderizzata; I non modifica i "
        "candidati incerti.",
        "secondi\tcanale\truolo_stimato\tconfidenza\tattivo\trisposta_guida\tabbellimento\tsolo_strumentale_certo\t"
        "candidato_lungo_incerto\tlivello_db\tvs_mediana_batteria_pct\tvs_accompagnamenti_attivi_pct\t"
        "vs_gruppo_solisti_pct\tregole_da_valutare"};
    for (size_t k = 0; k < stem.size() && k < profili.size(); ++k) {
        if (d.Canali[k] < 0) continue;
        for (size_t j = 0; j < profili[k].size(); ++j) {
            const TRuoloLocale* r = d.Ruolo(k, j / 10);
            // A window past the end of the map gets no line, while a silent one does, with NA as
            // its level.
            if (r != nullptr) righe.push_back(Riga(d, k, j, *r));
        }
    }
    ScriviRigheRapporto(nomeFile, righe);
}
