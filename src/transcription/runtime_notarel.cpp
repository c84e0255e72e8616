#include "transcription/runtime_notarel.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/cartelle_sistema.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"
#include "services/lingua_avvio.h"

namespace {

constexpr const char* kCartellaTools = "tools/notarel/";

// The override's file, or "" when the variable is unset, empty or names nothing.
std::string FileDaVariabile(const char* nome) {
    const char* valore = std::getenv(nome);
    if (!valore || !*valore || !platform::FileEsiste(valore)) return "";
    return valore;
}

std::string CartellaConBarra(std::string cartella) {
    if (cartella.empty() || cartella.back() != '/') cartella += '/';
    return cartella;
}

std::string PrimoEsistente(std::initializer_list<std::string> candidati) {
    for (const auto& c : candidati) {
        if (platform::FileEsiste(c)) return platform::PercorsoCompleto(c);
    }
    return "";
}

}  // namespace

std::string CartellaRuntimeNotarel() {
    return CartellaConBarra(platform::CartellaDatiUtente()) + "Tobrisa/notarel-venv/";
}

std::string PercorsoNotarel() {
    if (auto v = FileDaVariabile("ZOR_NOTAREL_EXECUTABLE"); !v.empty()) return v;
    const std::string ambiente = CartellaRuntimeNotarel() + "bin/notarel";
    return platform::FileEsiste(ambiente) ? ambiente : "notarel";
}

bool NotarelInstallato() {
    const std::string percorso = PercorsoNotarel();
    return percorso.find('/') != std::string::npos && platform::FileEsiste(percorso);
}

std::string PercorsoPythonNotarel() {
    const std::string ambiente = CartellaRuntimeNotarel() + "bin/python";
    if (platform::FileEsiste(ambiente)) return ambiente;
    const std::string diPath = platform::CercaEseguibile("python3");
    return diPath.empty() ? "python3" : diPath;
}

std::string PercorsoFfprobe() {
    if (auto v = FileDaVariabile("ZOR_FFPROBE_EXECUTABLE"); !v.empty()) return v;
    const std::string eseguibili = CartellaConBarra(platform::CartellaEseguibile());
    if (auto f = PrimoEsistente({CartellaConBarra(platform::CartellaRisorse()) + "ffprobe", eseguibili + "ffprobe"});
        !f.empty()) {
        return f;
    }
    const std::string diPath = platform::CercaEseguibile("ffprobe");
    return diPath.empty() ? "ffprobe" : diPath;
}

bool RuntimeJsonContiene(const std::string& flag) {
    std::ifstream in(CartellaRuntimeNotarel() + "zor-runtime.json", std::ios::binary);
    if (!in) return false;
    std::string testo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    testo.erase(std::remove(testo.begin(), testo.end(), ' '), testo.end());
    return testo.find(flag) != std::string::npos;
}

bool TScriptInstallazioneNotarel::Presenti() const {
    return platform::FileEsiste(Bootstrap) && platform::FileEsiste(Installa);
}

TScriptInstallazioneNotarel ScriptInstallazioneNotarel() {
    const std::string cartella = CartellaConBarra(platform::CartellaRisorse()) + kCartellaTools;
    return {platform::PercorsoCompleto(cartella + "bootstrap_macos.sh"),
            platform::PercorsoCompleto(cartella + "install_runtime.py")};
}

std::string PercorsoScriptDiagnostica() {
    if (auto v = FileDaVariabile("ZOR_NOTAREL_DIAGNOSTICS_SCRIPT"); !v.empty()) return v;
    const std::string nome = std::string(kCartellaTools) + "analyze_midi_diagnostics.py";
    return PrimoEsistente({CartellaConBarra(platform::CartellaRisorse()) + nome,
                           CartellaConBarra(platform::CartellaEseguibile()) + nome});
}

std::string TestoBottoneComponenti() {
    return TestoLingua("Componenti / modelli", "Components / models");
}

std::string SuggerimentoBottoneComponenti() {
    return TestoLingua(
        "Controlla i componenti di Notarel e i modelli del riconoscimento; se mancano li installa o li scarica.",
        "Checks the Notarel components and the recognition models; installs or downloads them if missing.");
}
