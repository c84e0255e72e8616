#include "services/scansione_archivio.h"

#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

#include "services/archivio_media.h"
#include "platform/file_semplici.h"
#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

constexpr std::array<const char*, 8> kEstensioniMidi = {".mid", ".MID", ".kar", ".KAR",
                                                       ".midi", ".MIDI", ".Mid", ".Kar"};

bool FiniscePerAscii(const std::string& testo, const std::string& fine) {
    return testo.size() >= fine.size() && MinuscoleAscii(testo.substr(testo.size() - fine.size())) == fine;
}

std::string ConBarra(std::string cartella) {
    if (!cartella.empty() && cartella.back() != '/') cartella += '/';
    return cartella;
}

std::string NomeProprioCartella(const std::string& cartella) {
    std::string senza = cartella;
    while (senza.size() > 1 && senza.back() == '/') senza.pop_back();
    return std::string(NomeInPercorso(senza));
}

std::string PrimoMidiCon(const std::string& cartella, const std::string& base) {
    for (const char* estensione : kEstensioniMidi) {
        const std::string percorso = cartella + base + estensione;
        if (platform::FileEsiste(percorso)) return percorso;
    }
    return "";
}

TDataOra DataFile(const std::string& percorso) {
    struct stat info{};
    if (stat(percorso.c_str(), &info) != 0 || info.st_mtime <= 0) return AdessoLocale();
    return DataOraLocale(info.st_mtime);
}

bool Fermata(const TScansioneArchivio& scansione) { return scansione.Annulla != nullptr && *scansione.Annulla; }

bool Candidato(const std::string& nome, TFormatoArchivio formato) {
    if (formato == arMidi) return nome.size() > 8 && FiniscePerAscii(nome, "_sf2.txt");
    return EstensioneMinuscola(nome) == ".mp3";
}

std::string BranoDelCandidato(const std::string& cartella, const std::string& nome, TFormatoArchivio formato) {
    if (formato == arMidi) return TrovaMidiPerNome(cartella, nome.substr(0, nome.size() - 8));
    const std::string percorso = cartella + nome;
    return MediaValidoPerArchivio(percorso, formato) ? percorso : "";
}

}  // namespace

void OrdinaVociPerNome(TArrayVociArchivio& voci) {
    for (size_t i = 1; i < voci.size(); ++i) {
        TVoceArchivio voce = std::move(voci[i]);
        const std::string chiave = MinuscoleAscii(NomeInPercorso(voce.Percorso));
        size_t j = i;
        while (j > 0 && MinuscoleAscii(NomeInPercorso(voci[j - 1].Percorso)) > chiave) {
            voci[j] = std::move(voci[j - 1]);
            --j;
        }
        voci[j] = std::move(voce);
    }
}

bool VoceCorrispondeFiltro(const TVoceArchivio& voce, const std::string& filtro) {
    const size_t inizio = filtro.find_first_not_of(' ');
    if (inizio == std::string::npos) return true;
    const std::string cercato = MinuscoleAscii(filtro.substr(inizio, filtro.find_last_not_of(' ') - inizio + 1));
    return MinuscoleAscii(voce.Percorso).find(cercato) != std::string::npos;
}

std::string TrovaMidiPerNome(const std::string& cartella, const std::string& base) {
    const std::string dentro = ConBarra(cartella);
    std::string trovato = PrimoMidiCon(dentro, base);
    if (!trovato.empty()) return trovato;
    const std::string nome = NomeProprioCartella(dentro);
    if (nome.size() > 6 && FiniscePerAscii(nome, "_files")) {
        const std::string genitore = ConBarra(fs::path(dentro).parent_path().parent_path().string());
        return PrimoMidiCon(genitore, base);
    }
    return "";
}

void ScandisciCartella(platform::FileIni& elenco, const std::string& cartella, TScansioneArchivio& scansione) {
    if (Fermata(scansione)) return;
    const std::string dentro = ConBarra(cartella);
    ++scansione.CartelleVisitate;
    if (scansione.CartelleVisitate % 5 == 0 && scansione.Avanzamento) {
        scansione.Avanzamento(NomeProprioCartella(dentro), scansione.NuoviTrovati);
    }

    std::vector<std::string> sottoCartelle;
    std::vector<std::string> candidati;
    std::error_code errore;
    for (fs::directory_iterator it(dentro, errore), fine; !errore && it != fine; it.increment(errore)) {
        const std::string nome = it->path().filename().string();
        std::error_code errore2;
        if (it->is_directory(errore2) && !it->is_symlink(errore2)) {
            sottoCartelle.push_back(nome);
        } else if (Candidato(nome, scansione.Formato)) {
            candidati.push_back(nome);
        }
    }

    for (size_t i = 0; i < candidati.size(); ++i) {
        if (Fermata(scansione)) return;
        if (i % 64 == 0) {
            if (scansione.ElaboraEventi) scansione.ElaboraEventi();
            if (Fermata(scansione)) return;
        }
        const std::string brano = BranoDelCandidato(dentro, candidati[i], scansione.Formato);
        if (brano.empty()) {
            ++scansione.SenzaAbbinamento;
        } else if (AggiungiVoceSeNuova(elenco, brano, DataFile(dentro + candidati[i]))) {
            ++scansione.NuoviTrovati;
        }
    }

    for (const std::string& sotto : sottoCartelle) {
        if (Fermata(scansione)) return;
        ScandisciCartella(elenco, dentro + sotto, scansione);
    }
}
