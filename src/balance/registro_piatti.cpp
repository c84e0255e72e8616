/*
 * Keeps one drum render record in a module variable and hands it out by reference, so a holder
 * sees it change with the next registration or clearing.
 */
#include "balance/registro_piatti.h"

#include <algorithm>
#include <filesystem>

#include "balance/piatti_interno.h"
#include "midi/nome_temp.h"
#include "platform/testo_ascii.h"

namespace fs = std::filesystem;

namespace {

TRenderPiatti Registrato;

}  // namespace

void PulisciRenderPiatti() {
    // The class renders are stopped before the MIDI copy is deleted, since they may still be
    // reading it.
    FermaClassiAnticipate();
    if (!Registrato.MidiCopia.empty()) {
        std::error_code errore;
        fs::remove(Registrato.MidiCopia, errore);
    }
    Registrato = TRenderPiatti{};
}

void RegistraRenderPiatti(const std::string& eseguibile, const std::vector<std::string>& argomenti,
                          const std::string& midi, const std::string& wav) {
    PulisciRenderPiatti();
    if (eseguibile.empty() || midi.empty()) return;
    if (std::find(argomenti.begin(), argomenti.end(), "-F") == argomenti.end()) return;
    const std::string midiMinuscolo = MinuscoleAscii(midi);
    const auto posMidi = std::find_if(argomenti.begin(), argomenti.end(),
                                      [&](const std::string& a) { return MinuscoleAscii(a) == midiMinuscolo; });
    std::error_code errore;
    if (posMidi == argomenti.end() || !fs::is_regular_file(midi, errore)) return;

    const std::string copia = NomeFileTempUnico("zor_piatti_src_", ".mid");
    if (!fs::copy_file(midi, copia, fs::copy_options::overwrite_existing, errore)) {
        fs::remove(copia, errore);
        return;
    }
    // The record is filled once the copy has succeeded, so the earlier returns leave it empty. An
    // index found in argomenti also holds in its copy Parametri: with the MIDI at 3, Parametri[3]
    // becomes the private path.
    Registrato.MidiCopia = copia;
    Registrato.Wav = wav;
    Registrato.Eseguibile = eseguibile;
    Registrato.Parametri = argomenti;
    Registrato.Parametri[static_cast<size_t>(posMidi - argomenti.begin())] = copia;
}

const TRenderPiatti& RenderPiattiRegistrato() { return Registrato; }
