#include "audio/intestazione_log.h"

#include <filesystem>
#include <stdexcept>

#include "analysis/stonature.h"
#include "app/cartelle.h"
#include "app/impostazioni_effettive.h"
#include "audio/log_diagnosi.h"
#include "platform/tempo.h"

namespace {

TImpostazioniGlobali ImpostazioniBrano(const std::string& midi) {
    try {
        return CaricaImpostazioniEffettive(PercorsoIniPrincipale(), midi, false);
    } catch (const std::runtime_error&) {
        return ImpostazioniDiDefault();
    }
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
    LogDiagnosi("===== " + platform::OraLocale("%Y-%m-%d") + "  " + Operazione + "  motore " + std::to_string(Motore) +
                "  MIDI: " + midi);
}
