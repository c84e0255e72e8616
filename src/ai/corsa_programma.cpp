#include "ai/corsa_programma.h"

#include "platform/processo.h"
#include "services/lingua.h"

namespace {

constexpr int kPausaMs = 100;
constexpr size_t kMaxUscitaErrore = 600;

}  // namespace

TEsitoCorsa EseguiABlocchi(const std::string& programma, const std::vector<std::string>& argomenti,
                           const std::atomic<bool>& fermati, const TOpzioniCorsa& opzioni) {
    platform::OpzioniProcesso processo;
    processo.imposta = opzioni.Ambiente;
    processo.suBlocco = [&](platform::Flusso, std::string_view blocco) {
        if (opzioni.PerBlocco) opzioni.PerBlocco(blocco);
    };
    platform::Processo figlio;
    if (!figlio.Avvia(programma, argomenti, processo)) throw std::runtime_error(figlio.Errore());
    if (opzioni.DopoAvvio) opzioni.DopoAvvio();
    TEsitoCorsa esito;
    while (!fermati && figlio.InEsecuzione()) {
        figlio.LeggiUscita(kPausaMs);
        if (opzioni.PerGiro) opzioni.PerGiro();
    }
    if (fermati && !figlio.Finito()) {
        figlio.Ferma();
        esito.Annullato = true;
        return esito;
    }
    esito.Annullato = fermati;
    esito.Codice = figlio.CodiceUscita();
    return esito;
}

void TieniCoda(std::string& testo, size_t massimo) {
    if (testo.size() > massimo) testo.erase(0, testo.size() - massimo);
}

std::runtime_error ErroreCodiceUscita(int codice, std::string uscita) {
    TieniCoda(uscita, kMaxUscitaErrore);
    const char* inizio = GetLanguage() == langEN ? "Operation failed (code " : "Operazione non riuscita (codice ";
    return std::runtime_error(inizio + std::to_string(codice) + ")\n" + uscita);
}
