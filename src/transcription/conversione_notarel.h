#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "transcription/filo_notarel.h"
#include "transcription/runtime_notarel.h"

namespace platform {
class Processo;
}

class TNotarelWorker;

// What the audio-to-MIDI window receives from a conversion, on the GUI thread.
class TRicevitoreConversioneNotarel {
public:
    virtual ~TRicevitoreConversioneNotarel() = default;
    // The window reads FAnnullato, FErrore, FRiepilogo and FMidi here; the worker is gone
    // once this returns.
    virtual void ConversioneTerminata(TNotarelWorker& worker) = 0;
};

// One audio-to-MIDI conversion: installs Notarel when it is missing, runs it into a fresh
// folder of the private temporary folder and puts its MIDI in place of the destination
// without ever leaving the user with neither the old nor the new file.
class TNotarelWorker : public TFiloNotarel {
public:
    static constexpr size_t kMaxCoda = 8192;

    TNotarelWorker(TRicevitoreConversioneNotarel* modulo, std::string audio, std::string midi);

    void Execute() override;
    void EseguiBootstrap();
    void EseguiNotarel();
    static void FermaProcesso(platform::Processo& processo);

    TRicevitoreConversioneNotarel* FModulo;
    std::string FAudio;
    std::string FMidi;
    std::string FCartellaTemp;
    std::string FErrore;
    std::string FRiepilogo;
    std::string FOutputBootstrap;
    bool FAnnullato = false;
    // The last percentage of its work Notarel printed, -1 before any: written by the worker,
    // read by the window's time-left timer while the run goes on.
    std::atomic<int32_t> FPercento{-1};
    // The bundle's install scripts, found when the worker is made (tests point elsewhere).
    TScriptInstallazioneNotarel FScriptInstallazione = ScriptInstallazioneNotarel();

private:
    void Converti();
    void CreaCartellaTemp();
    void AnnullaSeRichiesto();
    std::string MidiNotarel() const;
    void NotificaFine();
};

// The summary of Notarel's JSON report; "" when it is missing, unreadable or not an object.
std::string RiassuntoJsonNotarel(const std::string& percorsoJson);

// The duration ffprobe reads, in seconds; 0 when it cannot be read.
double LeggiDurataAudio(const std::string& percorso);

// "1 h 2 min", "2 min 5 s", "59 s"; a negative value counts as 0.
std::string FormattaTempoResiduo(int64_t secondi);

// Appends the text and a line feed to LOG_NOTAREL.txt beside the MIDI file. Never fails.
void AggiungiLogNotarel(const std::string& percorsoMidi, const std::string& testo);

// The two blocks of the run log, for AggiungiLogNotarel; times as "yyyy-mm-dd hh:nn:ss".
struct TAvvioLogNotarel {
    std::string Ora;
    std::string Audio;
    std::string Midi;
    double DurataAudio = 0;
    double TempoStimato = 0;
};
std::string BloccoAvvioLogNotarel(const TAvvioLogNotarel& avvio);

struct TFineLogNotarel {
    std::string Ora;
    std::string Esito;  // EsitoConversioneNotarel
    int64_t DurataEffettivaMs = 0;
    double TempoStimato = 0;
    std::string Errore;
    std::string Riepilogo;
};
std::string BloccoFineLogNotarel(const TFineLogNotarel& fine);

// "ANNULLATA", "OK" (no error and the destination exists) or "ERRORE".
std::string EsitoConversioneNotarel(const TNotarelWorker& worker);
