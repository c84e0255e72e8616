/*
 * Decides which balancing steps run on the rendered stems, from the engine number and the rule
 * switches. Engines 1 and 2 come in through BilanciaCanali or its non-throwing wrapper, which both
 * lead to Ingresso; engine 0 has its own step with another threshold. The steps change the stems
 * in sequence, so a failure midway leaves the work of the earlier ones in place. Success is
 * tracked in the shared UltimoBilancia store.
 */
#include "balance/ingressi_bilanciamento.h"

#include <exception>

#include "analysis/bilancia_livelli.h"
#include "services/log_diagnosi.h"
#include "balance/bilancia_canali.h"
#include "balance/diagnosi_motore_zero.h"
#include "balance/limitatore_eq.h"
#include "balance/regole_volume.h"
#include "balance/riferimento_sfz.h"
#include "platform/tempo.h"

uint64_t InizioMotoreZero = 0;

namespace {

void Ingresso(const std::vector<std::string>& stem, const std::string& midi, const TControlliBilanciamento& controlli) {
    // Runs before any rule is checked, so a reference from an earlier run is dropped even when
    // rule Q is off.
    AzzeraRiferimentoSfz();
    const bool regolaQ = RegolaVolumeAttiva('Q');
    if (regolaQ && controlli.Motore == 2) RiferimentoLivelliSfz(stem, midi, controlli);
    if (BilanciaAttiva() && RegolaVolumeAttiva('R')) BilanciamentoCanali(stem, 5.0, controlli, midi);
    if (!regolaQ) return;
    if (controlli.Motore == 1 || controlli.Motore == 2) {
        LimitaPicchiRegolaQ(stem, midi, controlli);
    } else {
        LogDiagnosi("picchi acustici Q: regola applicata solo con idx1 e idx2; nessuna modifica");
    }
}

// The stems stay as the failed step left them and are mixed that way.
void LogNonCompletato(const std::exception& e, const TControlliBilanciamento& controlli) {
    UltimoBilancia.UltimoBilanciaValido = false;
    if (controlli.NonCompletato) *controlli.NonCompletato = true;
    LogDiagnosi(std::string("bilanciamento non completato, audio lasciato com'era: ") + e.what());
}

}  // namespace

void BilanciaCanali(const std::vector<std::string>& stem, const std::string& midi,
                    const TControlliBilanciamento& controlli) {
    try {
        Ingresso(stem, midi, controlli);
    } catch (...) {
        // Catches everything, so the store is marked invalid even for exceptions not derived from
        // std::exception.
        UltimoBilancia.UltimoBilanciaValido = false;
        throw;
    }
}

bool BilanciaCanaliProtetto(const std::vector<std::string>& stem, const std::string& midi,
                            const TControlliBilanciamento& controlli) {
    try {
        BilanciaCanali(stem, midi, controlli);
        // Returning true means that no exception came, not that a stem was changed: with the rules
        // off nothing is done.
        return true;
    } catch (const std::exception& e) {
        LogNonCompletato(e, controlli);
        return false;
    }
}

void PassoMotoreZero(const std::vector<std::string>& stem, const TControlliBilanciamento& controlli) {
    const uint64_t inizio = platform::TickCountMs();
    LogDiagnosi("TEMPI motore 0 - render parti: " + std::to_string(inizio - InizioMotoreZero) + " ms");
    // Outside the try block below, so an exception from the diagnoses reaches the caller.
    DiagnosiMotoreZero(stem, controlli.Midi);
    if (BilanciaAttiva() && RegolaVolumeAttiva('R')) {
        try {
            BilanciamentoCanali(stem, 0.0, controlli, controlli.Midi);
        } catch (const std::exception& e) {
            LogNonCompletato(e, controlli);
        }
    }
    // Logged after a failed or skipped balancing too; the time counted includes the diagnoses.
    LogDiagnosi("TEMPI motore 0 - misura LUFS e guadagni: " + std::to_string(platform::TickCountMs() - inizio) + " ms");
}
