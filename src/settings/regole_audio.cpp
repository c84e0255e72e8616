#include "settings/regole_audio.h"

#include <algorithm>

namespace {

constexpr std::string_view kTutteMenoQ = "BDSHFAPMTEGICRWY";
constexpr std::string_view kRegoleDelBilanciamento = "ABCDGIMPSWY";
constexpr std::string_view kRegoleDiEntrambi = "EFHT";

bool Contiene(std::string_view testo, char lettera) { return testo.find(lettera) != std::string_view::npos; }

bool Abilitata(const TRegoleAudio& r, char lettera) {
    const bool unMaster = r.BilanciaVolumi || r.LivellaStrumenti;
    if (lettera == 'Q') return true;
    if (lettera == 'R') return unMaster;
    if (!Contiene(r.RegoleMemorizzate, 'R')) return false;
    return (Contiene(kRegoleDelBilanciamento, lettera) && r.BilanciaVolumi) ||
           (Contiene(kRegoleDiEntrambi, lettera) && unMaster);
}

void AggiungiSeManca(std::string& lettere, char lettera) {
    if (!Contiene(lettere, lettera)) lettere += lettera;
}

}  // namespace

TRegoleAudio AperturaRegoleAudio(const TValoriRegoleAudio& v) {
    TRegoleAudio r;
    r.Umanizzazione = v.Umanizzazione;
    for (size_t i = 0; i < kLettereFamiglie.size(); ++i) {
        const char lettera = kLettereFamiglie[i];
        r.Famiglie[i] = Contiene(v.CorrezioniFamiglia, lettera) &&
                        (v.Umanizzazione || !Contiene(kFamiglieUmanizzate, lettera));
    }
    const int32_t eco = std::max(v.EcoFiati, v.EcoSfasato);
    r.Eco = eco >= 0 && eco <= 2 ? eco : 0;
    r.RaddoppiSimultanei = v.RaddoppiSimultanei;
    r.LivelloPianoforti = v.LivelloPianoforti;
    r.BilanciaVolumi = v.BilanciaVolumi;
    r.LivellaStrumenti = v.LivellaStrumenti;
    const bool tutte = v.RegoleVolume == "*";
    const bool nessuna = v.RegoleVolume == "-";
    for (size_t i = 0; i < kLettereRegole.size(); ++i) {
        const char lettera = kLettereRegole[i];
        r.Regole[i] = tutte ? lettera != 'Q' : !nessuna && Contiene(v.RegoleVolume, lettera);
    }
    r.RegoleMemorizzate = tutte ? std::string(kTutteMenoQ) : nessuna ? std::string() : v.RegoleVolume;
    AggiornaDisponibilitaRegole(r);
    return r;
}

void MemorizzaRegoleVisibili(TRegoleAudio& r) {
    for (size_t i = 0; i < kLettereRegole.size(); ++i) {
        if (!r.RegoleAbilitate[i]) continue;
        const char lettera = kLettereRegole[i];
        std::erase(r.RegoleMemorizzate, lettera);
        if (r.Regole[i]) r.RegoleMemorizzate += lettera;
    }
}

void AggiornaDisponibilitaRegole(TRegoleAudio& r) {
    for (size_t i = 0; i < kLettereRegole.size(); ++i) {
        const char lettera = kLettereRegole[i];
        r.RegoleAbilitate[i] = Abilitata(r, lettera);
        r.Regole[i] = r.RegoleAbilitate[i] && Contiene(r.RegoleMemorizzate, lettera);
    }
}

void RegolaChange(TRegoleAudio& r) {
    MemorizzaRegoleVisibili(r);
    AggiornaDisponibilitaRegole(r);
}

void MasterChange(TRegoleAudio& r, bool bilancia) {
    MemorizzaRegoleVisibili(r);
    if (bilancia && r.BilanciaVolumi)
        for (char lettera : {'R', 'B', 'G', 'I'}) AggiungiSeManca(r.RegoleMemorizzate, lettera);
    AggiornaDisponibilitaRegole(r);
}

void FamClick(TRegoleAudio& r, size_t famiglia) {
    if (famiglia < r.Famiglie.size() && r.Famiglie[famiglia] && Contiene(kFamiglieUmanizzate, kLettereFamiglie[famiglia]))
        r.Umanizzazione = true;
}

void UmanClick(TRegoleAudio& r) {
    if (r.Umanizzazione) return;
    for (size_t i = 0; i < kLettereFamiglie.size(); ++i)
        if (Contiene(kFamiglieUmanizzate, kLettereFamiglie[i])) r.Famiglie[i] = false;
}

void SelezionaTutto(TRegoleAudio& r) {
    r.Umanizzazione = r.RaddoppiSimultanei = r.LivelloPianoforti = r.BilanciaVolumi = r.LivellaStrumenti = true;
    r.Famiglie.fill(true);
    AggiungiSeManca(r.RegoleMemorizzate, 'R');
    AggiornaDisponibilitaRegole(r);
    r.Regole = r.RegoleAbilitate;
    MemorizzaRegoleVisibili(r);
}

void DeselezionaTutto(TRegoleAudio& r) {
    r.Umanizzazione = r.RaddoppiSimultanei = r.LivelloPianoforti = r.BilanciaVolumi = r.LivellaStrumenti = false;
    r.Famiglie.fill(false);
    r.Regole.fill(false);
    r.RegoleMemorizzate.clear();
    AggiornaDisponibilitaRegole(r);
}

TValoriRegoleAudio RisultatoRegoleAudio(TRegoleAudio& r) {
    TValoriRegoleAudio v;
    for (size_t i = 0; i < kLettereFamiglie.size(); ++i)
        if (r.Famiglie[i]) v.CorrezioniFamiglia += kLettereFamiglie[i];
    if (v.CorrezioniFamiglia.empty()) v.CorrezioniFamiglia.assign(1, '-');  // as above: not = "-" under g++ 12 -O2
    v.EcoFiati = v.EcoSfasato = r.Eco;
    v.RaddoppiSimultanei = r.RaddoppiSimultanei;
    v.LivelloPianoforti = r.LivelloPianoforti;
    v.BilanciaVolumi = r.BilanciaVolumi;
    v.LivellaStrumenti = r.LivellaStrumenti;
    v.Umanizzazione = r.Umanizzazione;
    MemorizzaRegoleVisibili(r);
    v.RegoleVolume = r.RegoleMemorizzate.empty() ? "-" : r.RegoleMemorizzate;
    return v;
}
