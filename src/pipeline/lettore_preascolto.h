#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/crea_file_audio.h"

// The preview player of the Brevinto window: one ffplay without a window plays the WAV of a
// preview, a clock shows the position and the length, the user can jump back and forward,
// and the Stop button ends everything. The state lives in the window's TStatoJobBrevinto; the
// window is seen only through the callbacks below. GUI thread only.

// What the player calls on the window. Every callback may be empty (the control is missing).
struct TFinestraLettore {
    std::function<void(const std::string&)> Tempo;   // l_tempo caption
    std::function<void(const std::string&)> Stato;   // Label10 caption
    std::function<void(bool)> AggiornaStato;         // inputs off and seek buttons on while true
    std::function<void(bool)> Timer;                 // TimerTempo enabled or disabled
    // The synced lyrics at a second of the WAV (not rounded).
    std::function<void(double)> AggiornaTestiSync;
    // The millisecond tick; platform::TickCountMs when empty.
    std::function<uint64_t()> Adesso;
};

// ffplay as it is run: the configured PathFFplay, else the usual program folders.
std::string PercorsoFFplay();

// "-nodisp" "-autoexit" "-loglevel" "quiet", then "-ss" and the second when it is above 0,
// then the WAV as given.
std::vector<std::string> ArgomentiFFplay(const std::string& wav, int32_t secondoInizio);

// The choices in which the previews' playback starts differ.
struct TOpzioniRiproduzione {
    bool EliminaFile = false;  // delete the WAV when playback stops (single-channel preview)
    std::string TestoStato = "Riproduzione preascolto...";
    // The measuring run of the corrected-MIDI export: ffplay is not looked for, the process
    // is prepared but not started, and the log names the WAV as measured, not as playing.
    bool SoloPreparazione = false;
};

enum class TEsitoRiproduzione { Avviata, FFplayMancante, ErroreAvvio };

struct TAvvioRiproduzione {
    TEsitoRiproduzione Esito = TEsitoRiproduzione::Avviata;
    std::string Errore;  // why ffplay did not start (ErroreAvvio)
    bool Avviata() const { return Esito == TEsitoRiproduzione::Avviata; }
};

// Plays an existing WAV from its start, logging `etichetta` with the file's state. A previous
// ffplay is stopped first. When ffplay is missing nothing plays; when it cannot be started
// the player is freed. In both cases the caller decides what to report.
TAvvioRiproduzione AvviaRiproduzione(TStatoJobBrevinto& stato, const TFinestraLettore& finestra,
                                     const std::string& wav, const std::string& etichetta,
                                     const TOpzioniRiproduzione& opzioni = {});

// "mm:ss / mm:ss": the offset (rounded) plus the position, the offset plus the length;
// minutes take as many digits as they need.
std::string TestoTempo(double offsetSec, int32_t secondoCorrente, int32_t durataSec);

// The clock label from the state and the mixer's AnteprimaOffsetSec.
void AggiornaLabelTempo(const TStatoJobBrevinto& stato, const TFinestraLettore& finestra);

// One tick of TimerTempo: the position follows the time, and playback stops at the known
// length or when ffplay has ended by itself.
void TimerTempoTimer(TStatoJobBrevinto& stato, const TFinestraLettore& finestra);

// Restarts ffplay at a second of FilePreascolto (at least 0, below the known length).
// Nothing when there is no file or no ffplay; a failed start shows "Errore seek: ...".
void SeekPreview(TStatoJobBrevinto& stato, const TFinestraLettore& finestra, int32_t secondi);

// The seek buttons: SecondoCorrente plus `passo` seconds, only while a preview plays.
void SpostaRiproduzione(TStatoJobBrevinto& stato, const TFinestraLettore& finestra, int32_t passo);

// Stops ffplay (up to 2000 ms, then by force), deletes a WAV marked for deletion and resets
// the playback state and the clock. A running job is left alone: it ends through its cancel
// flag.
void ForzaTerminazioneProcesso(TStatoJobBrevinto& stato, const TFinestraLettore& finestra);

// The Stop button: the cancel flag for a running job, playback stopped, the engine-0
// preview's working MIDI deleted, the status line cleared and the inputs back on.
void FermaPreascolto(TStatoJobBrevinto& stato, const TFinestraLettore& finestra);
