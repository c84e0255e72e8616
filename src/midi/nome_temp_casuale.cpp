/*
 * Runs one pass that yields the bytes of a MIDI file and stores them under a randomly drawn
 * temporary name. The bytes are built first, then one name is drawn, and creation is tried on it
 * and on its numbered variants until a file is written or an error occurs. A failure or an
 * exception returns false without assigning the output name.
 */
#include "midi/nome_temp_casuale.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/cartella_temp.h"
#include "platform/casuale.h"
#include "platform/tempo.h"

namespace {

enum class TEsitoCrea { ecScritto, ecEsiste, ecErrore };

// Creates the file only when no file of that name exists, and writes it completely or
// removes it.
TEsitoCrea CreaNuovo(const std::string& nome, const std::vector<uint8_t>& contenuto) {
    std::FILE* f = std::fopen(nome.c_str(), "wbx");
    if (f == nullptr) {
        std::error_code ec;
        // Tells a taken name, which the caller retries with a suffix, from errors such as a
        // missing folder, where retrying would never end.
        return std::filesystem::exists(nome, ec) ? TEsitoCrea::ecEsiste : TEsitoCrea::ecErrore;
    }
    bool ok = std::fwrite(contenuto.data(), 1, contenuto.size(), f) == contenuto.size();
    // The call stands before "&& ok" so that flush and close still run after a failed write.
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) return TEsitoCrea::ecScritto;
    std::error_code ec;
    std::filesystem::remove(nome, ec);
    return TEsitoCrea::ecErrore;
}

std::string ConSuffisso(const std::string& nome, int numero) {
    const std::string estensione = ".mid";
    return nome.substr(0, nome.size() - estensione.size()) + "_" + std::to_string(numero) + estensione;
}

}  // namespace

std::string NomeFileTempCasuale(const std::string& prefisso) {
    const uint64_t tick = platform::TickCountMs();
    return platform::CartellaTemporanea() + prefisso + std::to_string(tick) + "_" +
           std::to_string(platform::Casuale(100000)) + ".mid";
}

bool EseguiPassoMidiNomeCasuale(const std::string& prefisso, std::string& nomeUscita,
                                const std::function<bool(std::vector<uint8_t>&)>& costruisci) {
    try {
        std::vector<uint8_t> contenuto;
        if (!costruisci(contenuto)) return false;
        const std::string base = NomeFileTempCasuale(prefisso);
        std::string nome = base;
        for (int numero = 2;; ++numero) {
            const TEsitoCrea esito = CreaNuovo(nome, contenuto);
            if (esito == TEsitoCrea::ecErrore) return false;
            if (esito == TEsitoCrea::ecScritto) break;
            // Built from base, not from the last name tried, so suffixes do not pile up: x.mid,
            // x_2.mid, x_3.mid.
            nome = ConSuffisso(base, numero);
        }
        nomeUscita = nome;
        return true;
    } catch (...) {
        return false;
    }
}
