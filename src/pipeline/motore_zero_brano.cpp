#include "pipeline/motore_zero_brano.h"

#include <exception>
#include <stdexcept>

#include "analysis/midi_protetto.h"
#include "analysis/proteggi_canto.h"
#include "analysis/raddoppio.h"
#include "analysis/respiro.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/tracce_render.h"
#include "analysis/bilancia_livelli.h"
#include "balance/riferimento_senza_guida.h"
#include "midi/batteria.h"
#include "midi/correttore.h"
#include "midi/groove.h"
#include "midi/stato_midi.h"
#include "pipeline/griglia_midi.h"
#include "platform/file_semplici.h"
#include "pipeline/intonazione_render.h"
#include "services/ambiente_render.h"

namespace {

// A pass that writes a new file into `nuovo`: on success the previous working file goes.
template <typename Passo>
void PassoSuLavoro(std::string& lavoro, Passo passo) {
    std::string nuovo;
    if (!passo(lavoro, nuovo)) return;
    platform::Elimina(lavoro);
    lavoro = nuovo;
}

}  // namespace

void PassiBranoMotoreZero(const TPassiBranoZero& p, std::string& lavoro, std::string& ombre) {
    const auto& imp = *p.Impostazioni;
    std::string registrato = lavoro;
    const auto registra = [&] {
        if (lavoro == registrato) return;
        registrato = lavoro;
        if (p.SuLavoro) p.SuLavoro(lavoro);
    };
    PassoSuLavoro(lavoro, [](const std::string& i, std::string& u) { return CorreggiStereoBatteria(i, u); });
    registra();
    SemeRespiro(p.Midi, 99);
    if (imp.UsaUmanizzazione && StatoMidiCorrector.GruppiCorrezione.find('G') != std::string::npos)
        PassoSuLavoro(lavoro, [](const std::string& i, std::string& u) { return ApplicaGroove(i, u); });
    registra();
    if (imp.UsaUmanizzazione)
        PassoSuLavoro(lavoro, [](const std::string& i, std::string& u) { return CorreggiEspressioneFiati(i, u, false); });
    registra();
    if (imp.RespiroFiati) ApplicaRespiroSuTemp(lavoro, p.Midi);
    registra();
    if (imp.ProteggiCanto) {
        std::string rapporto;
        ApplicaProteggiCantoSuTemp(lavoro, p.Midi, BilanciaGuida(), true, rapporto);
        if (!rapporto.empty()) LogDiagnosi(p.PrefissoLog + "proteggi il canto: " + rapporto);
    }
    registra();
    const int32_t kit = p.KitBatteria;
    const bool secca = StatoProteggiCanto().BatteriaSenzaRiverbero;
    if ((kit >= 0 || secca) && ApplicaKitBatteriaSuTemp(lavoro, kit))
        LogDiagnosi(p.PrefissoLog + "batteria: kit " + std::to_string(kit) + ", senza riverbero: " +
                    (secca ? "si" : "no"));
    registra();
    if (p.Griglia) ApplicaGrigliaCanaliMidi(lavoro, *p.Griglia, p.IntensitaBatteria);
    registra();
    if (imp.RaddoppioStrumenti) ApplicaRaddoppioMidiIntero(lavoro, ombre);
    registra();
    // Last, so that the passes above still see the song's own tracks.
    PassoSuLavoro(lavoro, UnisciTracceOltreLimite);
    registra();
    if (platform::Esiste(ombre)) PassoSuLavoro(ombre, UnisciTracceOltreLimite);
}

platform::EsitoAttesa RenderizzaMotoreZero(const std::string& fluidsynth, const std::vector<std::string>& argomenti,
                                           const platform::OpzioniAttesa& attesa, int& codice) {
    // The tuning check may rewrite the MIDI in place; it throws when the user stopped it.
    std::vector<std::string> comando = argomenti;
    ControllaComandoConIntonazione(fluidsynth, comando);
    platform::Processo processo;
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    opzioni.catturaUscita = false;
    if (!processo.Avvia(fluidsynth, comando, opzioni)) throw std::runtime_error(processo.Errore());
    const auto esito = platform::AttendiProcesso(processo, attesa);
    codice = processo.CodiceUscita();
    return esito;
}

bool RenderOmbreMotoreZero(const std::string& fluidsynth, std::vector<std::string> argomenti,
                           const std::string& ombreMidi, const std::string& ombreWav,
                           const platform::OpzioniAttesa& attesa) {
    platform::Elimina(ombreWav);
    if (argomenti.size() < 2) return false;
    argomenti[1] = ombreWav;
    argomenti.back() = ombreMidi;
    try {
        int codice = -1;
        if (RenderizzaMotoreZero(fluidsynth, argomenti, attesa, codice) == platform::EsitoAttesa::Finito &&
            codice == 0)
            return true;
    } catch (const std::exception&) {
    }
    platform::Elimina(ombreWav);
    return false;
}

void RiferimentoSenzaGuidaMotoreZero(const std::string& fluidsynth, const std::vector<std::string>& argomenti,
                                     const std::atomic<bool>* annulla) {
    try {
        RenderRiferimentoSenzaGuida(fluidsynth, argomenti, annulla);
    } catch (const std::exception& e) {
        LogDiagnosi(std::string("riferimento senza guida: ") + e.what());
    }
}
