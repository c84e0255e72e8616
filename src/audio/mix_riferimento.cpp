#include <chrono>
#include <filesystem>
#include <future>
#include <system_error>
#include <utility>

#include "audio/mix_finale.h"
#include "audio/prepasso_dsp.h"
#include "audio/riferimento_mix.h"
#include "audio/stato_mixer.h"
#include "platform/cede_ui.h"
#include "platform/testo_ascii.h"

namespace {

namespace fs = std::filesystem;

bool FinisceCon(const std::string& percorso, const std::string& coda) {
    return MinuscoleAscii(fs::path(percorso).filename().string()).ends_with(coda);
}

struct TEsitoRiferimento {
    bool Ok = false;
    std::string Messaggio;
    TRiferimentoMix Valori;
};

// The reference being measured for the mix in progress; touched on the GUI thread only.
std::shared_future<TEsitoRiferimento> RiferimentoInCorso;

TEsitoRiferimento MisuraRiferimento(TParametriMix parametri) {
    CedeUIDisabilitata = true;
    TEsitoRiferimento esito;
    parametri.SoloCatena = &esito.Valori;
    std::string errore;
    esito.Ok = MixConPreDsp(parametri, errore);
    // A cancel is the user's, not a failure of the calibration.
    if (!esito.Ok) esito.Messaggio = errore == kInterrottoUtente ? errore : "Calibrazione accompagnamento: " + errore;
    return esito;
}

// Waits for the worker, pumping the UI; its exception comes out here. Null when the mix
// has no reference.
const TEsitoRiferimento* EsitoRiferimento() {
    if (!RiferimentoInCorso.valid()) return nullptr;
    while (RiferimentoInCorso.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) CedeUI();
    return &RiferimentoInCorso.get();
}

// Waits for the worker and forgets the reference, its output and the guide-less render,
// whichever way the mix ends.
struct TFineRiferimento {
    std::string uscita;
    ~TFineRiferimento() {
        if (RiferimentoInCorso.valid()) RiferimentoInCorso.wait();
        RiferimentoInCorso = {};
        std::error_code errore;
        fs::remove(uscita, errore);
        PulisciRiferimentoMixer();
    }
};

}  // namespace

std::vector<std::string> StemAccompagnamento(const std::vector<std::string>& stem) {
    const TInterruttoriMixer& s = StatoAudioMixer.Interruttori;
    const std::string codaGuida = "_ch" + std::to_string(s.MixerGuidaRiferimento + 1) + ".wav";
    std::vector<std::string> accompagnamento;
    bool cambiato = false;
    for (const std::string& percorso : stem) {
        if (s.MixerGuidaRiferimento >= 0 && FinisceCon(percorso, codaGuida)) {
            cambiato = true;
        } else if (!s.MixerWavPrincipale.empty() && !s.MixerWavRiferimento.empty() &&
                   percorso == s.MixerWavPrincipale) {
            accompagnamento.push_back(s.MixerWavRiferimento);
            cambiato = true;
        } else {
            accompagnamento.push_back(percorso);
        }
    }
    return cambiato ? accompagnamento : std::vector<std::string>{};
}

bool AttendiRiferimentoMix(TRiferimentoMix& Riferimento, std::string& Messaggio) {
    const TEsitoRiferimento* esito = EsitoRiferimento();
    Riferimento = esito != nullptr && esito->Ok ? esito->Valori : TRiferimentoMix{};
    if (esito == nullptr || esito->Ok) return true;
    Messaggio = esito->Messaggio;
    return false;
}

bool EseguiMixingFFmpeg(const TParametriMix& Parametri, std::string& Messaggio) {
    const std::vector<std::string> accompagnamento = StemAccompagnamento(Parametri.ElencoStem);
    TFineRiferimento fine{BaseUscitaMix(Parametri.FileUscita) + "_riferimento_mix.wav"};
    TParametriMix principale = Parametri;
    if (!accompagnamento.empty()) {
        TParametriMix riferimento = Parametri;
        riferimento.ElencoStem = accompagnamento;
        riferimento.FileUscita = fine.uscita;
        RiferimentoInCorso = std::async(std::launch::async, MisuraRiferimento, std::move(riferimento)).share();
        principale.CatenaDalRiferimento = true;
    }
    const bool riuscito = MixConPreDsp(principale, Messaggio);
    // A failed accompaniment speaks first, as it would have had it run before the mix.
    const TEsitoRiferimento* esito = EsitoRiferimento();
    if (esito != nullptr && !esito->Ok) {
        Messaggio = esito->Messaggio;
        return false;
    }
    if (!riuscito) return false;
    const int32_t guida = StatoAudioMixer.Interruttori.MixerGuidaRiferimento;
    if (guida >= 0) {
        StatoAudioMixer.UltimaCorsa.MixerUltimiTempi +=
            ", riferimento accompagnamento (guida ch" + std::to_string(guida + 1) + ")";
    }
    return true;
}
