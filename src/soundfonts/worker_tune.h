#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audio/verifica_render.h"
#include "platform/filo_lavoro.h"
#include "soundfonts/log_intonazione.h"

// The tuning check of a renderer on a thread of its own, while the job's other renderers
// already play. The job polls the renderer through RenderIntonazioneInCorso, which, once the
// check is done, merges the worker's log and corrections on the GUI thread and hands the
// renderer over. Where the processors have room the renderer starts beside its check, with
// the command and MIDI it has then: most checks change neither, and that render stands; a
// check that retunes the MIDI or swaps the bank has it stopped and started again on what the
// check left. Everything here but the worker's own run is GUI thread only.

class TWorkerTune {
public:
    static constexpr size_t kStack = 4194304;

    TWorkerTune(TRenderCanale& renderer, std::string ffmpeg, int32_t registro);
    TWorkerTune(const TWorkerTune&) = delete;
    TWorkerTune& operator=(const TWorkerTune&) = delete;
    ~TWorkerTune() { Ferma(); }  // a worker left at the program's end is stopped, not waited out

    // Starts the renderer as it stands; called before Avvia, while no thread touches it. A
    // render that cannot start here starts after the check, as without this.
    void AnticipaRender();
    void Avvia();
    // Asks the check to stop and waits for the thread.
    void Ferma();
    // Waits for the thread.
    void Attendi() { filo_.Attendi(); }
    bool Finito() const { return fatto_.load() != 0; }
    bool Annullato() const { return stato_.Annulla.load() != 0; }

    TRenderCanale& Renderer() const { return renderer_; }
    int32_t Registro() const { return registro_; }
    const std::vector<std::string>& Log() const { return stato_.Log; }
    const TListaTune& Correzioni() const { return correzioni_; }
    bool RenderAnticipato() const { return anticipo_.Avviato; }
    // After the thread's end: the check left the renderer's command and MIDI as they were when
    // the render started.
    bool IngressiInvariati() const;

private:
    void Esegui();

    // What the early render started from.
    struct TAnticipo {
        bool Avviato = false;
        std::vector<std::string> Argomenti;
        bool MidiLetto = false;
        std::vector<uint8_t> Midi;
    };

    TRenderCanale& renderer_;
    std::string ffmpeg_;
    int32_t registro_;
    std::atomic<int32_t> fatto_{0};
    TLogWorkerTune stato_;  // the log and the abort flag the analysis sees on this thread
    TListaTune correzioni_;
    TAnticipo anticipo_;
    platform::FiloLavoro filo_{kStack};
};

extern std::vector<std::unique_ptr<TWorkerTune>> WorkerTuneAttivi;

// Starts a check of the renderer on a worker, with the renderer itself started beside it when
// renderAccanto; throws "Controllo intonazione gia avviato" when the renderer has one.
void AvviaIntonazioneParallela(TRenderCanale& renderer, const std::string& ffmpeg, int32_t registro,
                               bool renderAccanto);

// Stops, waits for and frees the renderer's worker; a render started beside the check is
// stopped and its partial stem deleted, so the renderer is left as if never started. Nothing
// when it has none.
void FermaIntonazioneParallela(TRenderCanale& renderer);

// True while the renderer's check or the renderer itself is busy. The first poll after the
// check merges it and lets the early render go on, or starts the renderer anew (unless the
// check was stopped).
bool RenderIntonazioneInCorso(TRenderCanale& renderer);

// The index of the renderer's worker in WorkerTuneAttivi, -1 when none.
int32_t IndiceWorkerTune(const TRenderCanale& renderer);

// Stops and frees every worker.
void FermaTutteIntonazioni();
