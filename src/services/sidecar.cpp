#include "services/sidecar.h"

#include <filesystem>
#include <system_error>

#include "platform/testo_ascii.h"

namespace {

std::string NomeSenzaCartella(const std::string& percorso) {
    const size_t barra = percorso.rfind('/');
    return barra == std::string::npos ? percorso : percorso.substr(barra + 1);
}

// The folder part with its trailing "/", "" when the path names no folder.
std::string CartellaDi(const std::string& percorso) {
    const size_t barra = percorso.rfind('/');
    return barra == std::string::npos ? std::string() : percorso.substr(0, barra + 1);
}

bool FinisceInFiles(const std::string& nome) {
    constexpr std::string_view kFine = "_files";
    if (nome.size() <= kFine.size()) return false;
    return MinuscoleAscii(nome.substr(nome.size() - kFine.size())) == kFine;
}

}  // namespace

std::string BaseNomeMidi(const std::string& midi) {
    const std::string nome = NomeSenzaCartella(midi);
    const size_t punto = nome.rfind('.');
    return punto == std::string::npos ? nome : nome.substr(0, punto);
}

std::string CartellaFilesDelMidi(const std::string& midi) {
    if (midi.empty()) return {};
    const std::string cartella = CartellaDi(midi);
    std::string nomeCartella = cartella;
    if (!nomeCartella.empty()) nomeCartella.pop_back();
    if (FinisceInFiles(NomeSenzaCartella(nomeCartella))) return cartella;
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
