#include "audio/intestazione_log.h"

#include <ctime>
#include <filesystem>
#include <stdexcept>

#include "analysis/stonature.h"
#include "app/cartelle.h"
#include "app/impostazioni_effettive.h"
#include "audio/log_diagnosi.h"

namespace {

TImpostazioniGlobali ImpostazioniBrano(const std::string& midi) {
    try {
        return CaricaImpostazioniEffettive(PercorsoIniPrincipale(), midi, false);
    } catch (const std::runtime_error&) {
        return ImpostazioniDiDefault();
    }
}

std::string DataOggi() {
    const std::time_t adesso = std::time(nullptr);
    std::tm oggi{};
    localtime_r(&adesso, &oggi);
    char testo[16];
    std::strftime(testo, sizeof testo, "%Y-%m-%d", &oggi);
    return testo;
}

std::string MidiEspanso(const std::string& midi) {
    if (midi.empty()) return midi;
    try {
        return std::filesystem::absolute(midi).lexically_normal().string();
    } catch (const std::exception&) {
        return midi;
    }
}

}  // namespace

void IntestazioneLogDiagnosi(const std::string& Midi, const std::string& Operazione, int32_t Motore) {
    ApriLogDiagnosi(Midi);
    const std::string midi = MidiEspanso(Midi);
    const TImpostazioniGlobali impostazioni = ImpostazioniBrano(midi);
    ImpostaStonatureMidiAttive(impostazioni.CorrezioneArmonica);
    ImpostaStonatureLog(LogDiagnosi);
    LogDiagnosi(std::string("controlli intonazione: SoundFont=") +
                (impostazioni.ControlloIntonazione ? "attivo" : "spento") +
                "; correzione su armonia=" + (impostazioni.CorrezioneArmonica ? "attiva" : "spenta"));
    if (PercorsoLogDiagnosi().empty()) return;
    LogDiagnosi("");
    LogDiagnosi("===== " + DataOggi() + "  " + Operazione + "  motore " + std::to_string(Motore) + "  MIDI: " + midi);
}
