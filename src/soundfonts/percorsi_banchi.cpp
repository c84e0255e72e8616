#include "soundfonts/percorsi_banchi.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include "services/lingua_avvio.h"
#include "platform/cartelle_sistema.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "soundfonts/scansione_banchi.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr int32_t kRigaGlobale = 1;
constexpr int32_t kPrimaRigaCanale = 2;

std::string Rifila(const std::string& testo) {
    const auto inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return {};
    const auto fine = testo.find_last_not_of(" \t\r\n");
    return testo.substr(inizio, fine - inizio + 1);
}

int32_t NumeroRighe(const TTestiGriglia& griglia) { return static_cast<int32_t>(griglia.Righe.size()); }

bool RigaMancante(const TTestiGriglia& griglia, int32_t riga) {
    const std::string banco = Rifila(griglia.Cella(1, riga));
    return !banco.empty() && griglia.Cella(2, riga).rfind("Non attivo", 0) != 0 && !platform::Esiste(banco);
}

// The folders of one repair: every candidate for the tail search, the marked ones also
// walked for the name search.
struct TCandidati {
    std::vector<std::string> Coda;
    std::vector<std::string> Scansione;

    static bool Presente(const std::vector<std::string>& elenco, const std::string& cartella) {
        return std::any_of(elenco.begin(), elenco.end(),
                           [&](const std::string& c) { return UgualiSenzaMaiuscole(c, cartella); });
    }

    void Aggiungi(std::string cartella, bool scansione) {
        std::error_code ec;
        if (cartella.empty() || !fs::is_directory(cartella, ec)) return;
        while (cartella.size() > 1 && (cartella.back() == '/' || cartella.back() == '\\')) cartella.pop_back();
        if (!Presente(Coda, cartella)) Coda.push_back(cartella);
        if (scansione && !Presente(Scansione, cartella)) Scansione.push_back(cartella);
    }
};

TCandidati RaccogliCandidati(const TTestiGriglia& griglia, const std::string& fileImpostazioni) {
    TCandidati c;
    try {
        const platform::FileIni ini(fileImpostazioni);
        for (const char* chiave : {"UltimaDirRicercaSFZ", "UltimaDirRicercaSF2", "UltimaDirSF2Famiglie"}) {
            c.Aggiungi(Rifila(ini.ReadString("Opzioni", chiave, "")), true);
        }
    } catch (const std::exception&) {
        // an unreadable settings file only gives fewer places to look
    }
    for (int32_t riga = kPrimaRigaCanale; riga < NumeroRighe(griglia); ++riga) {
        const std::string banco = Rifila(griglia.Cella(1, riga));
        if (!platform::Esiste(banco)) continue;
        const fs::path cartella = fs::path(banco).parent_path();
        c.Aggiungi(cartella.string(), true);
        c.Aggiungi(cartella.parent_path().string(), false);
        c.Aggiungi(cartella.parent_path().parent_path().string(), false);
    }
    const std::string casa = platform::CartellaHome();
    if (!casa.empty()) {
        for (const char* sotto : {"Music/SfizzSfz", "Musica/SfizzSfz", "Music/SoundFontsSf2", "Musica/SoundFontsSf2"}) {
            c.Aggiungi(casa + "/" + sotto, true);
        }
        c.Aggiungi(casa + "/Music", false);
        c.Aggiungi(casa + "/Musica", false);
    }
    return c;
}

std::vector<std::string> Parti(std::string percorso) {
    std::replace(percorso.begin(), percorso.end(), '\\', '/');
    std::vector<std::string> parti;
    size_t inizio = 0;
    for (;;) {
        const size_t barra = percorso.find('/', inizio);
        parti.push_back(percorso.substr(inizio, barra - inizio));
        if (barra == std::string::npos) return parti;
        inizio = barra + 1;
    }
}

std::string CercaPerCoda(const std::vector<std::string>& parti, const TCandidati& candidati) {
    const int32_t piuLunga = std::min<int32_t>(static_cast<int32_t>(parti.size()) - 1, 6);
    for (int32_t k = piuLunga; k >= 2; --k) {
        std::string coda;
        for (size_t i = parti.size() - static_cast<size_t>(k); i < parti.size(); ++i) {
            coda += (coda.empty() ? "" : "/") + parti[i];
        }
        for (const std::string& cartella : candidati.Coda) {
            const std::string prova = cartella + "/" + coda;
            if (platform::Esiste(prova)) return prova;
        }
    }
    return {};
}

// The bank files below the walked folders, once per repair; a file reached from two nested
// candidate folders is listed once, so it is not taken for two files of the same name.
struct TElenchiBanchi {
    bool Pronti = false;
    std::vector<std::string> Sfz;
    std::vector<std::string> Sf2;

    void Prepara(const TCandidati& candidati) {
        if (Pronti) return;
        Pronti = true;
        std::set<std::string> visti;
        for (const std::string& cartella : candidati.Scansione) {
            for (const std::string& file : ElencaFileBanchi(cartella, {".sfz", ".sf2"})) {
                if (!visti.insert(fs::path(file).lexically_normal().string()).second) continue;
                (EstensioneMinuscola(file) == ".sfz" ? Sfz : Sf2).push_back(file);
            }
        }
    }
};

std::string NomeCartella(const std::string& file) { return fs::path(file).parent_path().filename().string(); }

std::string CercaPerNome(const std::vector<std::string>& parti, const TCandidati& candidati, TElenchiBanchi& elenchi) {
    const std::string nome = parti.back();
    const std::string estensione = EstensioneMinuscola(nome);
    if (estensione != ".sfz" && estensione != ".sf2") return {};
    const std::string genitore = parti.size() >= 2 ? parti[parti.size() - 2] : std::string();
    elenchi.Prepara(candidati);
    std::string scelto;
    int32_t corrispondenze = 0;
    for (const std::string& file : estensione == ".sfz" ? elenchi.Sfz : elenchi.Sf2) {
        if (!UgualiSenzaMaiuscole(fs::path(file).filename().string(), nome)) continue;
        ++corrispondenze;
        if (scelto.empty() || UgualiSenzaMaiuscole(NomeCartella(file), genitore)) scelto = file;
    }
    if (corrispondenze > 1 && !UgualiSenzaMaiuscole(NomeCartella(scelto), genitore)) return {};
    return scelto;
}

void ScriviBanco(TTestiGriglia& griglia, int32_t riga, const std::string& banco) {
    std::vector<std::string>& celle = griglia.Righe[static_cast<size_t>(riga)];
    if (celle.size() < 2) celle.resize(2);
    celle[1] = banco;
}

std::string ElencoCanaliSenzaBanco(const TCanaliInfoArray& info, const TTestiGriglia* griglia) {
    std::string elenco;
    for (int32_t canale = 0; canale < 16; ++canale) {
        if (!info[static_cast<size_t>(canale)].Usato) continue;
        const int32_t riga = canale + kPrimaRigaCanale;
        const bool haRiga = griglia != nullptr && riga < NumeroRighe(*griglia);
        if (haRiga && griglia->Colonne > 4 && griglia->Cella(4, riga) == "Si") continue;
        if (haRiga && platform::Esiste(Rifila(griglia->Cella(1, riga)))) continue;
        if (!elenco.empty()) elenco += ", ";
        elenco += "ch" + std::to_string(canale + 1);
    }
    return elenco;
}

bool SoundFontPresente(const std::string& nome) {
    if (nome.empty()) return false;
    std::error_code ec;
    const fs::path assoluto = fs::absolute(nome, ec);
    return !ec && platform::Esiste(assoluto.string());
}

// The SoundFont field's own file dialog; what the user picks stays in the field.
void ApriSceltaSoundFont(std::string& soundFont) {
    try {
        const std::string cartella = fs::path(Rifila(soundFont)).parent_path().string();
        const auto scelta = platform::DialoghiAttivi().ApriFile(
            TestoLingua("Seleziona il SoundFont", "Select the SoundFont"), cartella,
            {{"SoundFont/SFZ files", {"sf2", "sfz"}}, {"SoundFont2", {"sf2"}}, {"Sfz", {"sfz"}}});
        if (scelta) soundFont = *scelta;
    } catch (const std::exception&) {
        // the chooser is a courtesy: the job stops either way
    }
}

}  // namespace

int32_t CorreggiPercorsiBanchi(TTestiGriglia& griglia, std::string& soundFont, const std::string& fileImpostazioni) {
    if (griglia.Colonne <= 2) return 0;
    bool mancaQualcosa = false;
    for (int32_t riga = kRigaGlobale; riga < NumeroRighe(griglia) && !mancaQualcosa; ++riga) {
        mancaQualcosa = RigaMancante(griglia, riga);
    }
    if (!mancaQualcosa) return 0;

    const TCandidati candidati = RaccogliCandidati(griglia, fileImpostazioni);
    TElenchiBanchi elenchi;
    int32_t corretti = 0;
    for (int32_t riga = kRigaGlobale; riga < NumeroRighe(griglia); ++riga) {
        if (!RigaMancante(griglia, riga)) continue;
        const std::string vecchio = Rifila(griglia.Cella(1, riga));
        const std::vector<std::string> parti = Parti(vecchio);
        std::string trovato = CercaPerCoda(parti, candidati);
        if (trovato.empty()) trovato = CercaPerNome(parti, candidati, elenchi);
        if (trovato.empty()) {
            if (riga == kRigaGlobale) {
                LogDiagnosi("ATTENZIONE: SoundFont globale non trovato: " + vecchio +
                            " (i canali senza banco proprio, batteria compresa, non vengono suonati)");
            }
            continue;
        }
        if (riga == kRigaGlobale) {
            LogDiagnosi("SoundFont globale non trovato, corretto automaticamente: " + vecchio + " -> " + trovato);
            soundFont = trovato;
        } else {
            LogDiagnosi("percorso banco ch" + std::to_string(riga - 1) + " non trovato, corretto automaticamente: " +
                        vecchio + " -> " + trovato);
        }
        ScriviBanco(griglia, riga, trovato);
        ++corretti;
    }
    return corretti;
}

bool ControllaSoundFontGlobale(const TCanaliInfoArray& info, const TTestiGriglia* griglia, std::string& soundFont,
                               const std::function<void(const std::string&)>& stato) {
    const std::string nome = Rifila(soundFont);
    if (SoundFontPresente(nome)) return false;
    const std::string elenco = ElencoCanaliSenzaBanco(info, griglia);
    if (elenco.empty()) return false;
    LogDiagnosi("ERRORE BLOCCANTE: SoundFont globale non trovato (" + nome + "), canali senza banco: " + elenco +
                ". Operazione interrotta.");
    if (stato) stato("Operazione interrotta: SoundFont globale mancante");
    platform::MostraMessaggio(
        "SoundFont globale NON TROVATO:\n" + nome + "\n\n" +
            "Questi canali non hanno un banco proprio e userebbero il SoundFont globale: " + elenco + ".\n" +
            "Senza di esso non verrebbero suonati (batteria compresa) e il mix sarebbe sbagliato.\n\n" +
            "Operazione interrotta. Ora si apre la finestra di scelta: seleziona il SoundFont (es. "
            "airfont_380_final.sf2), poi rilancia l'operazione.",
        platform::TipoMessaggio::tmErrore);
    ApriSceltaSoundFont(soundFont);
    return true;
}
