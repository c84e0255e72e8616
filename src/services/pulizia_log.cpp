#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "services/pulizia_scarti.h"
#include "services/sidecar.h"
#include "platform/dialoghi.h"
#include "platform/testo_ascii.h"

namespace {

std::string Testo(bool inglese, const char* italiano, const char* english) { return inglese ? english : italiano; }

std::string Rifinito(const std::string& testo) {
    const size_t inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return {};
    return testo.substr(inizio, testo.find_last_not_of(" \t\r\n") - inizio + 1);
}

// The first "_rapida" in any letter case: a quick-preview copy cleans for its song.
size_t PosizioneRapida(const std::string& base) {
    static constexpr std::string_view kRapida = "_rapida";
    for (size_t i = 0; i + kRapida.size() <= base.size(); ++i) {
        bool uguale = true;
        for (size_t j = 0; j < kRapida.size() && uguale; ++j) {
            const char c = base[i + j];
            uguale = MinuscolaAscii(c) == kRapida[j];
        }
        if (uguale) return i;
    }
    return std::string::npos;
}

void ConfermaEliminaScarto(const TElencoFile& elenco, const std::string& cartella, bool inglese) {
    if (elenco.empty()) {
        platform::MostraMessaggio(Testo(inglese, "Nessun log o file temporaneo da eliminare in:\n",
                                        "No log or temporary files to delete in:\n") +
                                  cartella);
        return;
    }
    const std::string dimensione = TestoDimensione(DimensioneElenco(elenco));
    const std::string numero = std::to_string(elenco.size());
    const std::string domanda =
        inglese ? numero + " files (" + dimensione + ") will be deleted from:\n" + cartella +
                      "\n\nLogs, tables, preview cache, \"quick preview\" windows and temporary WAVs. Song options "
                      "(_sf2.txt), MIDI, MP3 and videos are NOT touched. Continue?"
                : "Verranno eliminati " + numero + " file (" + dimensione + ") da:\n" + cartella +
                      "\n\nLog, tabelle, cache del preascolto, finestre di anteprima rapida e WAV temporanei. Le "
                      "opzioni del brano (_sf2.txt), i MIDI, gli MP3 e i video NON vengono toccati. Continuare?";
    if (!platform::ChiediConferma(domanda)) return;

    int32_t falliti = 0;
    const int32_t eliminati = EliminaElenco(elenco, falliti);
    std::string esito = inglese ? std::to_string(eliminati) + " files deleted (" + dimensione + ")."
                                : "Eliminati " + std::to_string(eliminati) + " file (" + dimensione + ").";
    if (falliti > 0) {
        esito += "\n" + (inglese ? std::to_string(falliti) + " files could not be deleted (in use?)."
                                 : std::to_string(falliti) + " file non eliminati (in uso?).");
    }
    platform::MostraMessaggio(esito);
}

}  // namespace

void PulisciLogBranoCorrente(const std::string& midi, bool inglese) {
    if (Rifinito(midi).empty()) {
        platform::MostraMessaggio(Testo(inglese, "Carica prima un MIDI.", "Load a MIDI first."));
        return;
    }
    std::error_code errore;
    std::string assoluto = std::filesystem::absolute(midi, errore).string();
    if (errore) assoluto = midi;
    const std::string cartella = CartellaFilesDelMidi(assoluto);
    std::string base = BaseNomeMidi(assoluto);
    const size_t rapida = PosizioneRapida(base);
    if (rapida != std::string::npos) base.resize(rapida);

    TElencoFile elenco;
    ElencaScartoBrano(cartella, base, elenco);
    ConfermaEliminaScarto(elenco, cartella, inglese);
}

void PulisciLogInCartella(const std::string& cartellaIniziale, bool inglese) {
    std::error_code errore;
    const bool esiste = !cartellaIniziale.empty() && std::filesystem::is_directory(cartellaIniziale, errore);
    const std::optional<std::string> scelta = platform::DialoghiAttivi().ScegliCartella(
        Testo(inglese, "Cartella in cui cercare log e file temporanei (sottocartelle comprese)",
              "Folder to search for logs and temporary files (subfolders included)"),
        esiste ? cartellaIniziale : std::string());
    if (!scelta || scelta->empty()) return;

    TElencoFile elenco;
    ElencaScartoCartella(*scelta, elenco);
    ConfermaEliminaScarto(elenco, *scelta, inglese);
}
