#include "pipeline/intestazione_log.h"

#include <filesystem>
#include <stdexcept>

#include "analysis/stonature.h"
#include "balance/ruoli_mappa.h"
#include "midi/stato_midi.h"
#include "services/cartelle.h"
#include "settings/impostazioni_effettive.h"
#include "services/log_diagnosi.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "pipeline/intonazione_render.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/sysex_intonazione.h"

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

void ApriLogDiagnosiBrano(const std::string& Midi) {
    if (!TestoVuoto(Midi)) {
        ImpostaSorgenteRuoli(Midi);
        StatoMidiCorrector.HookIntenzioneFiati = ConsentiIntenzioneRuolo;
    }
    ApriLogDiagnosi(Midi);
}

void IntestazioneLogDiagnosi(const std::string& Midi, const std::string& Operazione, int32_t Motore) {
    NuovaAnalisiIntonazione();
    ApriLogDiagnosiBrano(Midi);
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
    if (!impostazioni.ControlloIntonazione) return;
    TuneLog = LogDiagnosi;
    TuneContinua = ContinuaIntonazioneUI;
    DiagnosiIntonazioneMidi(midi);
}
