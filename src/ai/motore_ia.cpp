#include "ai/motore_ia.h"

#include <filesystem>

#include "platform/cartelle_sistema.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"

namespace {

namespace fs = std::filesystem;

std::string CartellaMotore() { return platform::CartellaDatiUtente() + "/Tobrisa"; }

bool PesiUsabili(const std::string& stato) { return stato == "default" || stato == "zor"; }

}  // namespace

std::string PercorsoPythonSa3() { return CartellaMotore() + "/sa3-venv/bin/python"; }

std::string PercorsoSa3Exe() { return fs::path(PercorsoPythonSa3()).parent_path().string() + "/stable-audio"; }

std::string CartellaDatiIA() { return CartellaMotore() + "/pesi"; }

std::string CartellaHelper() {
    const std::string risorse = platform::CartellaRisorse() + "/tools/inventa";
    std::error_code ec;
    if (!platform::CartellaRisorse().empty() && fs::is_directory(risorse, ec)) return risorse + "/";
    return platform::CartellaEseguibile() + "/tools/inventa/";
}

bool RuntimePronto() { return platform::FileEsiste(PercorsoPythonSa3()); }

bool MotoreSenzaModello() { return platform::FileEsiste(CartellaMotore() + "/sa3-venv/zor-senza-modello"); }

bool ModelloGenerazioneInstallato() {
    if (!RuntimePronto() || MotoreSenzaModello()) return false;
    return PesiUsabili(StatoPesi("medium")) || PesiUsabili(StatoPesi("small-music"));
}

std::string StatoPesi(const std::string& modello) {
    return StatoPesi(modello, PercorsoPythonSa3(), CartellaHelper(), CartellaDatiIA());
}

std::string StatoPesi(const std::string& modello, const std::string& python, const std::string& helper,
                      const std::string& dati) {
    if (!platform::FileEsiste(helper + "zor_pesi.py") || !platform::FileEsiste(helper + "zor_audio.py")) return "NOHELPER";
    platform::OpzioniProcesso opzioni;
    opzioni.erroriUniti = false;
    const platform::RisultatoProgramma corsa = platform::EseguiProgramma(
        python, {helper + "zor_pesi.py", "status", modello, "--home", dati}, opzioni);
    if (!corsa.avviato || corsa.esito != platform::EsitoAttesa::Finito || corsa.codiceUscita != 0) return "MISSING";
    if (corsa.uscita.find("OK default") != std::string::npos) return "default";
    if (corsa.uscita.find("OK zor") != std::string::npos) return "zor";
    return "MISSING";
}
