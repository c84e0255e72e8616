#include "services/sidecar.h"

#include <filesystem>
#include <system_error>

#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"

namespace {

bool FinisceInFiles(std::string_view nome) {
    constexpr std::string_view kFine = "_files";
    if (nome.size() <= kFine.size()) return false;
    return MinuscoleAscii(nome.substr(nome.size() - kFine.size())) == kFine;
}

}  // namespace

std::string BaseNomeMidi(const std::string& midi) { return std::string(NomeSenzaEstensione(midi)); }

std::string CartellaFilesDelMidi(const std::string& midi) {
    if (midi.empty()) return {};
    const std::string cartella(CartellaInPercorso(midi));
    std::string nomeCartella = cartella;
    if (!nomeCartella.empty()) nomeCartella.pop_back();
    if (FinisceInFiles(NomeInPercorso(nomeCartella))) return cartella;
    return cartella + BaseNomeMidi(midi) + "_Files/";
}

std::string PercorsoSidecar(const std::string& midi) {
    if (midi.empty()) return {};
    return CartellaFilesDelMidi(midi) + BaseNomeMidi(midi) + "_sf2.txt";
}

bool SidecarEsiste(const std::string& midi) {
    if (midi.empty()) return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(PercorsoSidecar(midi), ec);
}

void CreaCartellaFilesDelMidi(const std::string& midi) {
    std::error_code ec;
    std::filesystem::create_directories(CartellaFilesDelMidi(midi), ec);
}
