#include <algorithm>
#include <filesystem>
#include <system_error>

#include "services/riverberi_ir.h"
#include "platform/cartelle_sistema.h"
#include "platform/testo_ascii.h"

namespace {

bool MinoreSenzaMaiuscole(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return MinuscolaAscii(x) < MinuscolaAscii(y); });
}

// The "*.wav" names of the folder, case-insensitively sorted, each once.
std::vector<std::string> FileWav(const std::string& cartella) {
    std::vector<std::string> nomi;
    std::error_code errore;
    for (std::filesystem::directory_iterator it(cartella, errore), fine; !errore && it != fine; it.increment(errore)) {
        if (it->is_directory(errore)) continue;
        const std::string nome = it->path().filename().string();
        if (nome.size() > 4 && nome.compare(nome.size() - 4, 4, ".wav") == 0) nomi.push_back(nome);
    }
    std::sort(nomi.begin(), nomi.end(), MinoreSenzaMaiuscole);
    nomi.erase(std::unique(nomi.begin(), nomi.end(), UgualiSenzaMaiuscole), nomi.end());
    return nomi;
}

}  // namespace

std::string CartellaRisposteImpulso() { return platform::CartellaRisorse() + "/ir"; }

TVociRiverbero PopolaComboBoxIR(const std::string& cartellaIR) {
    TVociRiverbero voci;
    voci.Voci = {"Nessun Riverbero", "Reverbero Algoritmico"};
    voci.NomiFile = {"", ""};
    std::error_code errore;
    if (cartellaIR.empty() || !std::filesystem::is_directory(cartellaIR, errore)) return voci;
    for (const std::string& nome : FileWav(cartellaIR)) {
        voci.Voci.push_back("Reverbero IR " + MaiuscolaIniziale(nome.substr(0, nome.size() - 4)));
        voci.NomiFile.push_back(nome);
    }
    return voci;
}
