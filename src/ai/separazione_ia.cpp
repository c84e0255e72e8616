#include "ai/separazione_ia.h"

#include "platform/processo.h"
#include "services/lingua_avvio.h"

namespace {

constexpr std::string_view kRiga = "SEPARAZIONE|";

}  // namespace

TSceltaSeparazione SceltaSeparazioneDaUscita(std::string_view uscita) {
    TSceltaSeparazione scelta;
    for (size_t inizio = 0; inizio < uscita.size();) {
        size_t fine = uscita.find('\n', inizio);
        if (fine == std::string_view::npos) fine = uscita.size();
        std::string_view riga = uscita.substr(inizio, fine - inizio);
        inizio = fine + 1;
        if (!riga.empty() && riga.back() == '\r') riga.remove_suffix(1);
        if (!riga.starts_with(kRiga)) continue;
        riga.remove_prefix(kRiga.size());
        const size_t barra = riga.find('|');
        if (riga.substr(0, barra) != "centro") return {};
        scelta.Centro = true;
        scelta.Perche = barra == std::string_view::npos ? "" : std::string(riga.substr(barra + 1));
        return scelta;
    }
    return scelta;
}

TSceltaSeparazione SceltaSeparazione(const std::string& python, const std::atomic<bool>* annulla) {
    platform::OpzioniProcesso opzioni;
    opzioni.erroriUniti = false;
    platform::OpzioniAttesa attesa;
    attesa.annulla = annulla;
    attesa.limiteMs = kAttesaSceltaMs;
    const platform::RisultatoProgramma r =
        platform::EseguiProgramma(python, {"-m", "demucs.separate", "--scelta"}, opzioni, attesa);
    if (!r.avviato || r.esito != platform::EsitoAttesa::Finito || r.codiceUscita != 0) return {};
    return SceltaSeparazioneDaUscita(r.uscita);
}

std::string NomeSeparazione(bool centro) {
    return centro ? TestoLingua("cancellazione del centro", "centre cancel") : "Demucs";
}
