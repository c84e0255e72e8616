// The alternative-bank menu of the channel grid: the family folder's banks, grouped when
// many, the known SFZ folders' banks and the bounded walk of the free-text search.
#include "soundfonts/menu_sf_alternativi.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <system_error>

#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kSogliaGruppi = 26;
constexpr int32_t kProfonditaRicerca = 5;
constexpr int32_t kMassimoCartelleRicerca = 4000;
constexpr size_t kMassimoPercorsiRicerca = 6000;

std::string ConSeparatore(std::string cartella) {
    if (!cartella.empty() && cartella.back() != '/') cartella.push_back('/');
    return cartella;
}

std::string Raddoppia(const std::string& testo, char segno) {
    std::string risultato;
    for (char c : testo) {
        risultato.push_back(c);
        if (c == segno) risultato.push_back(c);
    }
    return risultato;
}

bool MinoreSenzaMaiuscole(const std::string& a, const std::string& b) { return MinuscoleAscii(a) < MinuscoleAscii(b); }

bool Contiene(const std::vector<std::string>& lista, const std::string& voce) {
    return std::any_of(lista.begin(), lista.end(), [&](const std::string& v) { return UgualiSenzaMaiuscole(v, voce); });
}

// The plain files of one folder (no sub-folders, no names starting with ".") whose extension
// is accepted, sorted without regard to case and without duplicates.
std::vector<std::string> FileDellaCartella(const std::string& cartella, const std::vector<std::string>& estensioni) {
    std::vector<std::string> trovati;
    std::error_code ec;
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        if (nome.empty() || nome[0] == '.' || !it->is_regular_file(ec)) continue;
        if (std::find(estensioni.begin(), estensioni.end(), EstensioneMinuscola(nome)) == estensioni.end()) continue;
        trovati.push_back(it->path().string());
    }
    std::sort(trovati.begin(), trovati.end(), MinoreSenzaMaiuscole);
    trovati.erase(std::unique(trovati.begin(), trovati.end(),
                              [](const std::string& a, const std::string& b) { return UgualiSenzaMaiuscole(a, b); }),
                  trovati.end());
    return trovati;
}

std::string NomeFile(const std::string& percorso) { return fs::path(percorso).filename().string(); }

std::string FormatoConNumero(const std::string& modello, size_t numero) {
    const size_t pos = modello.find("%d");
    return modello.substr(0, pos) + std::to_string(numero) + modello.substr(pos + 2);
}

// The family folder's section of the menu: its banks, then the way to open the folder.
void AggiungiCartellaFamiglia(const TDatiMenuSF& dati, TVoceMenuSF& menu) {
    const std::string cartella = ConSeparatore(dati.CartellaFamiglia);
    std::vector<std::string> estensioni{".sf2"};
    if (dati.MotoreSfz) estensioni.emplace_back(".sfz");
    std::vector<std::string> percorsi;
    for (const std::string& p : FileDellaCartella(cartella, estensioni))
        if (!UgualiSenzaMaiuscole(p, dati.BancoAttuale)) percorsi.push_back(p);
    menu.Voci.push_back(NuovaVoceMenuSF(cartella, false));
    menu.Voci.push_back(NuovaVoceMenuSF("-", true));
    if (percorsi.empty())
        menu.Voci.push_back(NuovaVoceMenuSF(
            dati.Inglese ? "(no other SoundFont in this folder)" : "(nessun altro SoundFont in questa cartella)", false));
    const size_t mostrati = std::min(percorsi.size(), kMassimoVociFamiglia);
    std::vector<std::string> nomi;
    for (size_t i = 0; i < mostrati; ++i) nomi.push_back(NomeFile(percorsi[i]));
    const size_t esclusi = percorsi.size() - mostrati;
    percorsi.resize(mostrati);
    AggiungiVociSFRaggruppate(nomi, percorsi, menu);
    if (esclusi > 0)
        menu.Voci.push_back(
            NuovaVoceMenuSF(FormatoConNumero(dati.Inglese ? "(%d more not shown)" : "(altri %d non mostrati)", esclusi),
                            false));
}

}  // namespace

std::string PrefissoNomeSF(const std::string& nome) {
    const size_t fine = nome.find_first_of(" (_-.");
    const std::string parte = nome.substr(0, fine);
    return MinuscoleAscii(parte.empty() ? nome : parte);
}

TVoceMenuSF NuovaVoceMenuSF(const std::string& titolo, bool abilitata) {
    TVoceMenuSF voce;
    voce.Titolo = titolo;
    voce.Abilitata = abilitata;
    return voce;
}

void AggiungiVoceSF(TVoceMenuSF& genitore, const std::string& nome, const std::string& percorso) {
    TVoceMenuSF voce = NuovaVoceMenuSF(Raddoppia(nome, '&'), true);
    voce.Suggerimento = percorso;
    genitore.Voci.push_back(std::move(voce));
}

void AggiungiVociSFRaggruppate(const std::vector<std::string>& nomi, const std::vector<std::string>& percorsi,
                               TVoceMenuSF& genitore) {
    if (nomi.size() < kSogliaGruppi) {
        for (size_t i = 0; i < nomi.size(); ++i) AggiungiVoceSF(genitore, nomi[i], percorsi[i]);
        return;
    }
    // Keys are lower case already, so the map's order is the case-insensitive one.
    std::map<std::string, size_t> conteggi;
    for (const std::string& nome : nomi) ++conteggi[PrefissoNomeSF(nome)];
    for (const auto& [chiave, conteggio] : conteggi) {
        if (conteggio < 2) continue;
        TVoceMenuSF gruppo = NuovaVoceMenuSF(Raddoppia(MaiuscolaIniziale(chiave), '&') + " (" +
                                                 std::to_string(conteggio) + ")",
                                             true);
        for (size_t i = 0; i < nomi.size(); ++i)
            if (PrefissoNomeSF(nomi[i]) == chiave) AggiungiVoceSF(gruppo, nomi[i], percorsi[i]);
        genitore.Voci.push_back(std::move(gruppo));
    }
    std::vector<char> iniziali;
    for (const std::string& nome : nomi) {
        if (nome.empty() || conteggi[PrefissoNomeSF(nome)] != 1) continue;
        const char iniziale = MaiuscolaIniziale(nome.substr(0, 1))[0];
        if (std::find(iniziali.begin(), iniziali.end(), iniziale) == iniziali.end()) iniziali.push_back(iniziale);
    }
    for (char iniziale : iniziali) {
        TVoceMenuSF gruppo = NuovaVoceMenuSF(Raddoppia(std::string("Altri - ") + iniziale, '&'), true);
        for (size_t i = 0; i < nomi.size(); ++i)
            if (!nomi[i].empty() && conteggi[PrefissoNomeSF(nomi[i])] == 1 &&
                MaiuscolaIniziale(nomi[i].substr(0, 1))[0] == iniziale)
                AggiungiVoceSF(gruppo, nomi[i], percorsi[i]);
        genitore.Voci.push_back(std::move(gruppo));
    }
}

void AggiungiBanchiSFZNoti(const TDatiMenuSF& dati, TVoceMenuSF& menu) {
    const std::string famiglia = dati.CartellaFamiglia.empty() ? "" : ConSeparatore(dati.CartellaFamiglia);
    std::vector<std::string> cartelle;
    const auto aggiungi = [&](const std::string& cartella) {
        std::error_code ec;
        if (cartella.empty()) return;
        const std::string c = ConSeparatore(cartella);
        if (!fs::is_directory(c, ec) || (!famiglia.empty() && UgualiSenzaMaiuscole(c, famiglia)) || Contiene(cartelle, c))
            return;
        cartelle.push_back(c);
    };
    const auto daBanco = [&](const std::string& banco) {
        if (EstensioneMinuscola(banco) == ".sfz") aggiungi(fs::path(banco).parent_path().string());
    };
    daBanco(dati.BancoAttuale);
    for (const std::string& banco : dati.BanchiGriglia) daBanco(banco);
    for (const std::string& banco : dati.SfzFamiglie) daBanco(banco);
    aggiungi(dati.UltimaDirRicercaSFZ);

    menu.Voci.push_back(NuovaVoceMenuSF("-", true));
    if (cartelle.empty()) {
        menu.Voci.push_back(NuovaVoceMenuSF(dati.Inglese ? "(no SFZ folder known: Options > Find SFZ...)"
                                                         : "(nessuna cartella SFZ nota: Opzioni > Cerca SFZ...)",
                                            false));
        return;
    }
    size_t aggiunti = 0;
    for (const std::string& cartella : cartelle) {
        bool intestata = false;
        for (const std::string& p : FileDellaCartella(cartella, {".sfz"})) {
            if (aggiunti >= kMassimoVociSfzNote) break;
            if (UgualiSenzaMaiuscole(p, dati.BancoAttuale)) continue;
            if (!intestata) menu.Voci.push_back(NuovaVoceMenuSF(cartella, false));
            intestata = true;
            AggiungiVoceSF(menu, NomeFile(p), p);
            ++aggiunti;
        }
    }
    if (aggiunti == 0)
        menu.Voci.push_back(NuovaVoceMenuSF(
            dati.Inglese ? "(no other SFZ bank in these folders)" : "(nessun altro banco SFZ in queste cartelle)", false));
    else if (aggiunti >= kMassimoVociSfzNote)
        menu.Voci.push_back(NuovaVoceMenuSF(
            dati.Inglese ? "(more SFZ banks not shown)" : "(altri banchi SFZ non mostrati)", false));
}

TVoceMenuSF CostruisciMenuSFAlternativi(const TDatiMenuSF& dati) {
    TVoceMenuSF menu;
    TVoceMenuSF cerca = NuovaVoceMenuSF(dati.Inglese ? "Search..." : "Cerca...", true);
    cerca.Cerca = true;
    menu.Voci.push_back(std::move(cerca));
    menu.Voci.push_back(NuovaVoceMenuSF("-", true));
    if (dati.CartellaFamiglia.empty()) {
        menu.Voci.push_back(NuovaVoceMenuSF(
            dati.Inglese ? "(family SoundFont folder not set: Options > SoundFont by Instrument Family)"
                         : "(cartella dei SF di famiglia non impostata: Opzioni > SoundFont per famiglia)",
            false));
    } else {
        AggiungiCartellaFamiglia(dati, menu);
    }
    if (dati.MotoreSfz) AggiungiBanchiSFZNoti(dati, menu);
    return menu;
}

void RaccogliPercorsiMenu(const TVoceMenuSF& voce, std::vector<std::string>& percorsi) {
    for (const TVoceMenuSF& figlia : voce.Voci) {
        if (!figlia.Voci.empty()) {
            RaccogliPercorsiMenu(figlia, percorsi);
        } else if (figlia.Abilitata && !figlia.Suggerimento.empty() &&
                   std::find(percorsi.begin(), percorsi.end(), figlia.Suggerimento) == percorsi.end()) {
            percorsi.push_back(figlia.Suggerimento);
        }
    }
}

void CercaSoundFontRicorsivo(const std::string& cartella, int32_t profondita, std::vector<std::string>& lista,
                             int32_t& cartelle) {
    if (profondita > kProfonditaRicerca || cartelle > kMassimoCartelleRicerca || lista.size() > kMassimoPercorsiRicerca)
        return;
    ++cartelle;
    std::error_code ec;
    for (fs::directory_iterator it(cartella, ec), fine; !ec && it != fine; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        if (nome.empty() || nome[0] == '.') continue;
        std::error_code ecVoce;
        if (it->is_directory(ecVoce)) {
            CercaSoundFontRicorsivo(it->path().string(), profondita + 1, lista, cartelle);
        } else {
            const std::string estensione = EstensioneMinuscola(nome);
            const std::string percorso = it->path().string();
            if ((estensione == ".sfz" || estensione == ".sf2") &&
                std::find(lista.begin(), lista.end(), percorso) == lista.end())
                lista.push_back(percorso);
        }
    }
}

std::vector<std::string> RadiciRicercaSF(const std::vector<std::string>& banchi) {
    std::vector<std::string> radici;
    for (const std::string& banco : banchi) {
        const std::string percorso = Rifilato(banco);
        if (percorso.empty()) continue;
        const std::string radice = fs::path(percorso).parent_path().parent_path().parent_path().string();
        std::error_code ec;
        if (radice.size() > 12 && fs::is_directory(radice, ec) &&
            std::find(radici.begin(), radici.end(), radice) == radici.end())
            radici.push_back(radice);
    }
    return radici;
}

std::vector<std::string> CorrispondenzeRicercaSF(const std::vector<std::string>& percorsi, const std::string& testo) {
    std::vector<std::string> trovati;
    for (const std::string& p : percorsi)
        if (MinuscoleAscii(p).find(testo) != std::string::npos) trovati.push_back(p);
    return trovati;
}
