#include "audio/stato_mixer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/arrotonda.h"
#include "platform/cede_ui.h"

TStatoAudioMixer StatoAudioMixer;

void ReimpostaStatoAudioMixer() { StatoAudioMixer = TStatoAudioMixer{}; }

int32_t PreFinestraProssima() {
    const int32_t fase2 = StatoAudioMixer.Anteprima.PreDurataFase2Sec;
    if (fase2 <= 0) return 100;
    const int64_t finestra = platform::Arrotonda(fase2 * 1.6) + 20;
    return static_cast<int32_t>(std::clamp<int64_t>(finestra, 90, 240));
}

void PulisciRiferimentoMixer() {
    std::string& riferimento = StatoAudioMixer.Interruttori.MixerWavRiferimento;
    if (!riferimento.empty()) {
        std::error_code errore;
        std::filesystem::remove(riferimento, errore);
    }
    riferimento.clear();
    StatoAudioMixer.Interruttori.MixerWavPrincipale.clear();
}

bool MixerAnnullato() {
    const std::atomic<bool>* flag = StatoAudioMixer.Agganci.MixerAnnullaFlag;
    return flag != nullptr && flag->load();
}

bool ContinuaMixer() {
    CedeUI();
    return !MixerAnnullato();
}
