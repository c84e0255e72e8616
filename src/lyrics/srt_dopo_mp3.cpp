#include "lyrics/srt_dopo_mp3.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "services/lingua.h"
#include "lyrics/allinea_melodia.h"
#include "lyrics/crea_srt.h"
#include "lyrics/testo_base.h"
#include "platform/dialoghi.h"

namespace {

bool SovrascritturaConsentita(const std::string& nomeSrt) {
    std::error_code errore;
    if (!std::filesystem::exists(nomeSrt, errore)) return true;
    const std::string domanda =
        "Il file " + NomeFileDi(nomeSrt) + " esiste gia'.\nVuoi sovrascriverlo con i testi del MIDI?";
    return platform::DialoghiAttivi().Messaggio("Sottotitoli", domanda, platform::TipoMessaggio::tmConferma,
                                                platform::PulsantiMessaggio::pmSiNo) ==
           platform::RispostaMessaggio::rmSi;
}

std::string NonCreato(const std::string& motivo) {
    return (GetLanguage() == langEN ? "SRT not created: " : "SRT non creato: ") + motivo;
}

}  // namespace

std::string SrtAutomaticoDopoMp3(const std::string& nomeMidi, const std::string& nomeMp3, int32_t canaleGuida) {
    const std::string nomeSrt = CambiaEstensione(nomeMp3, ".srt");
    if (!SovrascritturaConsentita(nomeSrt)) return "Sottotitoli: " + NomeFileDi(nomeSrt) + " esistente, non sovrascritto.";
    try {
        int32_t righe = 0;
        std::string messaggio;
        if (!CreaSrtDaMidi(nomeMidi, nomeSrt, righe, &messaggio, canaleGuida)) return NonCreato(messaggio);
        std::string stato =
            "Sottotitoli creati dai testi del MIDI (" + std::to_string(righe) + " righe): " + NomeFileDi(nomeSrt);
        ScriviIntro(nomeMp3);
        if (CanaleGuidaValido(canaleGuida)) {
            stato += "\n";
            stato += GetLanguage() == langEN ? "Phrase alignment: MIDI guide channel" : "Allineamento frasi: guida MIDI canale";
            stato += " " + std::to_string(canaleGuida + 1);
        }
        return stato;
    } catch (const std::exception& e) {
        return NonCreato(e.what());
    }
}
