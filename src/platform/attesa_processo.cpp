#include "platform/cede_ui.h"
#include "platform/processo.h"
#include "platform/tempo.h"

namespace platform {

EsitoAttesa AttendiProcesso(Processo& processo, const OpzioniAttesa& opzioni) {
    const uint64_t inizio = TickCountMs();
    while (processo.InEsecuzione()) {
        CedeUI();
        if (opzioni.perGiro) opzioni.perGiro();
        if (opzioni.annulla != nullptr && opzioni.annulla->load()) {
            processo.Ferma(opzioni.attesaFermaMs);
            return EsitoAttesa::Annullato;
        }
        if (opzioni.abbastanza && opzioni.abbastanza()) {
            processo.Ferma(opzioni.attesaFermaMs);
            return EsitoAttesa::Finito;
        }
        if (opzioni.limiteMs > 0 && TickCountMs() - inizio >= opzioni.limiteMs) {
            processo.Ferma(opzioni.attesaFermaMs);
            return EsitoAttesa::Scaduto;
        }
        // Returns as soon as output arrives, so a talkative child is read without delay.
        processo.LeggiUscita(opzioni.pausaMs);
    }
    return EsitoAttesa::Finito;
}

RisultatoProgramma EseguiProgramma(const std::string& programma,
                                   const std::vector<std::string>& argomenti,
                                   const OpzioniProcesso& opzioni, const OpzioniAttesa& attesa) {
    RisultatoProgramma risultato;
    Processo processo;
    risultato.avviato = processo.Avvia(programma, argomenti, opzioni);
    if (!risultato.avviato) {
        risultato.errore = processo.Errore();
        return risultato;
    }
    risultato.esito = AttendiProcesso(processo, attesa);
    risultato.codiceUscita = processo.CodiceUscita();
    risultato.segnale = processo.Segnale();
    risultato.uscita = processo.Uscita();
    risultato.errori = processo.Errori();
    return risultato;
}

}  // namespace platform
