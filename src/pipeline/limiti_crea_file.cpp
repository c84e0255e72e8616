/*
 * Fills the job's render limits and turns a refusal text into a log line, a reported error and
 * false.
 */
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/limiti_render.h"
#include "services/log_diagnosi.h"
#include "services/sidecar.h"

bool LimitiCreaFile(TLavoroCreaFile& l) {
    const std::string rifiuto = ControllaLimitiRender(l.Midi, CartellaFilesDelMidi(l.Midi), l.Limiti);
    if (rifiuto.empty()) return true;
    LogDiagnosi("rendering rifiutato: " + rifiuto);
    ErroreCreaFile(rifiuto);
    return false;
}
