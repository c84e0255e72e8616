#pragma once
#include <string>

#include "transcription/filo_notarel.h"
#include "transcription/runtime_notarel.h"

class TNotarelSetupWorker;

// What the audio-to-MIDI window receives from a setup run, on the GUI thread.
class TRicevitoreSetupNotarel {
public:
    virtual ~TRicevitoreSetupNotarel() = default;
    virtual void SetupNotarelProgresso(const std::string& stato) = 0;
    // The window reads the worker's fields here; the worker is gone once this returns.
    virtual void SetupNotarelTerminato(TNotarelSetupWorker& worker) = 0;
};

// Installs the Notarel environment through the bundle's scripts or, with FSoloModelli, checks
// the models by running Notarel once on a test tone through a program written for it.
class TNotarelSetupWorker : public TFiloNotarel {
public:
    static constexpr size_t kMaxStato = 140;
    static constexpr size_t kMaxLog = 6000;

    explicit TNotarelSetupWorker(TRicevitoreSetupNotarel* modulo) : FModulo(modulo) {}

    void Execute() override;

    // Takes every complete line out of `pendente` into the log and the status.
    void ElaboraRigheSetup(std::string& pendente);

    TRicevitoreSetupNotarel* FModulo;
    std::string FStato;
    std::string FLog;
    std::string FMessaggio;
    bool FAnnullato = false;
    // The bundle's install scripts, found when the worker is made (tests point elsewhere).
    TScriptInstallazioneNotarel FScriptInstallazione = ScriptInstallazioneNotarel();
    bool FSuccesso = false;
    bool FSoloModelli = false;

private:
    void Esegui();
    void NotificaProgresso();
    void NotificaFine();
};

// The model-check program, line by line as Python runs it.
extern const char* const kProgrammaControlloModelli;
