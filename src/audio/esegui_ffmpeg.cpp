#include "audio/esegui_ffmpeg.h"

#include <filesystem>
#include <system_error>

#include "app/percorsi_programmi.h"
#include "audio/stato_mixer.h"
#include "platform/cartelle_sistema.h"
#include "platform/processo.h"

namespace fs = std::filesystem;

int32_t EseguiFFmpeg(const std::string& Eseguibile, const std::vector<std::string>& Parametri,
                     std::string& TestoUscita) {
    TestoUscita.clear();
    try {
        platform::OpzioniAttesa attesa;
        attesa.annulla = StatoAudioMixer.MixerAnnullaFlag;
        attesa.pausaMs = 20;
        const platform::RisultatoProgramma esito = platform::EseguiProgramma(Eseguibile, Parametri, {}, attesa);
        if (!esito.avviato) {
            TestoUscita = "Eccezione: " + esito.errore;
            return -1;
        }
        if (esito.esito == platform::EsitoAttesa::Annullato) {
            TestoUscita = kInterrottoUtente;
            return -2;
        }
        TestoUscita = esito.uscita;
        return esito.codiceUscita;
    } catch (const std::exception& e) {
        TestoUscita = std::string("Eccezione: ") + e.what();
        return -1;
    }
}

std::string FileFFmpeg(const std::string& Percorso) {
    return "file:" + fs::absolute(Percorso).lexically_normal().string();
}

std::string TrovaFFmpeg() {
    const std::string ffmpeg = RisolviPercorsoEseguibile("", "ffmpeg");
    std::error_code errore;
    return !ffmpeg.empty() && fs::is_regular_file(ffmpeg, errore) ? ffmpeg : std::string();
}

std::string TrovaIR(const std::string& NomeIR) {
    std::error_code errore;
    const fs::path cartella = fs::path(platform::CartellaRisorse()) / "ir";
    if (!NomeIR.empty() && fs::is_directory(cartella, errore)) {
        const fs::path file = cartella / NomeIR;
        if (fs::is_regular_file(file, errore)) return file.string();
    }
    if (!NomeIR.empty() && fs::is_regular_file(NomeIR, errore)) return NomeIR;
    return {};
}
