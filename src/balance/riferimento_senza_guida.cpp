/*
 * Renders the song a second time without its guide channel and hands the mixer the pair of WAVs.
 * It reads the guide from the mixer's state, silences that channel in a temporary MIDI and repeats
 * the given command with the input and output replaced. The mixer's paths are set only after the
 * new WAV has passed its checks; until then a guard deletes both temporary files on leaving.
 */
#include "balance/riferimento_senza_guida.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "analysis/muta_canali.h"
#include "services/log_diagnosi.h"
#include "audio/stato_mixer.h"
#include "midi/nome_temp.h"
#include "platform/cede_ui.h"
#include "platform/blocco_avvio.h"
#include "services/ambiente_render.h"

namespace fs = std::filesystem;

namespace {

bool Annullato(const std::atomic<bool>* annulla) { return annulla != nullptr && annulla->load(); }

// Runs the render until it ends or the user cancels; a render still running is stopped.
void AttendiRender(platform::Processo& processo, const std::atomic<bool>* annulla) {
    while (processo.InEsecuzione() && !Annullato(annulla)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        CedeUI();
    }
    // Reached both after a normal end and after a cancel, so the caller goes on with a process
    // that has been told to stop.
    processo.Ferma();
}

}  // namespace

void RenderRiferimentoSenzaGuida(const std::string& eseguibile, const std::vector<std::string>& argomenti,
                                 const std::atomic<bool>* annulla) {
    PulisciRiferimentoMixer();
    // Zero-based channel, shown as guida + 1 in the log; a negative value means that no guide is
    // chosen.
    const int32_t guida = StatoAudioMixer.Interruttori.MixerGuidaRiferimento;
    if (guida < 0 || Annullato(annulla) || argomenti.size() < 3) return;
    const auto opzione = std::find(argomenti.begin(), argomenti.end(), "-F");
    const size_t f = static_cast<size_t>(opzione - argomenti.begin());
    if (opzione == argomenti.end() || f + 1 >= argomenti.size()) return;

    const std::string midi = NomeFileTempUnico("zor_rif_guida_", ".mid");
    // The WAV takes the MIDI's unique name with another extension.
    const std::string wav = fs::path(midi).replace_extension(".wav").string();
    platform::Processo processo;
    // The muted copy always goes, the WAV unless the mixer took it.
    struct Pulizia {
        platform::Processo& processo;
        const std::string& midi;
        const std::string& wav;
        ~Pulizia() {
            // The process goes first, so that it no longer uses the files being removed. The WAV
            // is kept only if the mixer's path already names it, which happens in the last
            // assignment of the function.
            processo.Ferma();
            std::error_code errore;
            fs::remove(midi, errore);
            if (StatoAudioMixer.Interruttori.MixerWavRiferimento != wav) fs::remove(wav, errore);
        }
    } pulizia{processo, midi, wav};

    int32_t mutate = 0;
    if (!SilenziaCanaleMidi(argomenti.back(), midi, guida, mutate)) {
        throw std::runtime_error("Impossibile preparare il riferimento senza guida");
    }
    // Without silenced notes the second render would repeat the full song, so the guard just
    // removes the copy.
    if (mutate == 0) return;
    LogDiagnosi("calibrazione: rendering accompagnamento senza guida ch" + std::to_string(guida + 1));

    std::vector<std::string> copia = argomenti;
    copia[f + 1] = wav;
    copia.back() = midi;
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    opzioni.catturaUscita = false;
    const bool avviato = LanciaProcessoSicuro(processo, eseguibile, copia, opzioni);
    if (avviato) AttendiRender(processo, annulla);
    // Tested before the exit code: a render stopped by the user would otherwise be reported as a
    // failure.
    if (Annullato(annulla)) return;
    std::error_code errore;
    if (!avviato || processo.CodiceUscita() != 0 || !fs::exists(wav, errore)) {
        throw std::runtime_error("Rendering del riferimento senza guida fallito");
    }
    StatoAudioMixer.Interruttori.MixerWavPrincipale = argomenti[f + 1];
    StatoAudioMixer.Interruttori.MixerWavRiferimento = wav;
}
