#include <cctype>
#include <filesystem>
#include <system_error>

#include "audio/mix_finale.h"
#include "audio/prepasso_dsp.h"
#include "audio/riferimento_mix.h"
#include "audio/stato_mixer.h"

namespace {

namespace fs = std::filesystem;

bool FinisceCon(const std::string& percorso, const std::string& coda) {
    std::string nome = fs::path(percorso).filename().string();
    for (char& c : nome) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return nome.ends_with(coda);
}

// Forgets the reference, its output and the guide-less render, whichever way the mix ends.
struct TFineRiferimento {
    std::string uscita;
    ~TFineRiferimento() {
        RiferimentoMixInCorso() = {};
        std::error_code errore;
        fs::remove(uscita, errore);
        PulisciRiferimentoMixer();
    }
};

}  // namespace

std::vector<std::string> StemAccompagnamento(const std::vector<std::string>& stem) {
    const TStatoAudioMixer& s = StatoAudioMixer;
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

TRiferimentoMix& RiferimentoMixInCorso() {
    static TRiferimentoMix riferimento;
    return riferimento;
}

bool EseguiMixingFFmpeg(const TParametriMix& Parametri, std::string& Messaggio) {
    const std::vector<std::string> accompagnamento = StemAccompagnamento(Parametri.ElencoStem);
    TFineRiferimento fine{BaseUscitaMix(Parametri.FileUscita) + "_riferimento_mix.wav"};
    RiferimentoMixInCorso() = {};
    if (!accompagnamento.empty()) {
        TParametriMix riferimento = Parametri;
        riferimento.ElencoStem = accompagnamento;
        riferimento.FileUscita = fine.uscita;
        // Only its chain and stereo curve are read: the accompaniment itself is never heard.
        riferimento.SoloCatena = true;
        std::string errore;
        if (!MixConPreDsp(riferimento, errore)) {
            // A cancel is the user's, not a failure of the calibration.
            Messaggio = errore == kInterrottoUtente ? errore : "Calibrazione accompagnamento: " + errore;
            return false;
        }
        RiferimentoMixInCorso() = {StatoAudioMixer.MixerUltimaCatena, StatoAudioMixer.MixerUltimoStereo};
    }
    if (!MixConPreDsp(Parametri, Messaggio)) return false;
    const int32_t guida = StatoAudioMixer.MixerGuidaRiferimento;
    if (guida >= 0) {
        StatoAudioMixer.MixerUltimiTempi += ", riferimento accompagnamento (guida ch" + std::to_string(guida + 1) + ")";
    }
    return true;
}
