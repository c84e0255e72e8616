#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/crea_file_audio.h"
#include "pipeline/lettore_preascolto.h"

// The single-channel preview of the Brevinto window: the channel of the grid's selected row
// is isolated and prepared as a channel of engines 1 and 2 is, rendered alone (fluidsynth, or
// sfizz_render for an .sfz bank on the SFZ engine) into "<song folder><base>_preview_ch<n>.wav"
// under a 45-second cap, mixed with its guitar string noises when it has any, and played; the
// WAV is deleted when its playback stops. A song the job refuses (implausibly long, or more
// than the disk holds) is refused with the job's words, and a render whose WAV grows past the
// song is stopped and closed there. GUI thread only; the event loop is pumped while the
// renderer runs. Every message goes through platform/dialoghi.h.

// The render cap.
inline constexpr uint64_t kLimitePreascoltoCanaleMs = 45000;

// What the job calls on the window. Every callback may be empty.
struct TFinestraPreascoltoCanale {
    std::string PercorsoIni;                        // the global settings file; "" the usual one
    std::function<void()> AllineaGriglia;           // AllineaGrigliaAlMotore
    std::function<void(const std::string&)> Stato;  // Label10
    std::function<std::string()> TestoStato;        // Label10's text now
    std::function<void(bool)> AggiornaStato;        // inputs off while the preview is prepared
    TFinestraLettore Lettore;                       // the player's view of the window
    // Reveals the song folder; not set: ApriCartellaFile(folder, false).
    std::function<void(const std::string& cartella)> ApriCartella;
    // The render cap in milliseconds (sfizz_render gets it in whole seconds, at least 1).
    uint64_t LimiteRenderMs = kLimitePreascoltoCanaleMs;
    // The SFZ render; not set: SfizzRenderMidiToWavEx.
    std::function<bool(const std::string& sfz, const std::string& midi, const std::string& wav, int32_t frequenza,
                       double guadagno, const std::atomic<bool>* annulla, int32_t limiteSecondi, bool* scaduto)>
        RenderSfizz;
};

// How a run ended.
enum class TEsitoPreascoltoCanale {
    Ignorato,   // another preview is being prepared: the click was logged and ignored
    Guardia,    // ended before the render, silently or with a message saying why
    Errore,     // the render failed; a message said why
    Annullato,  // the Stop button
    Scaduto,    // the cap stopped the render
    Pronto,     // the WAV was made but does not play (no ffplay, or it did not start)
    Riproduzione,  // the WAV plays
};

// The job (TFbrevinto::PreascoltaSingoloCanale). riga is the grid's selected row (channel c
// lives in row c + 2); controlli gives the song, the global SoundFont, the engine, the key,
// the mute sliders, the drum intensity, the drum kit and the grid.
TEsitoPreascoltoCanale PreascoltaSingoloCanale(TStatoJobBrevinto& stato, const TControlliCreaFile& controlli,
                                               int32_t riga, const TFinestraPreascoltoCanale& finestra);

// "<song folder><base>_preview_ch<channel + 1>.wav" (channel 0-based).
std::string WavPreascoltoCanale(const std::string& midi, int32_t canale);

// fluidsynth's arguments for the preview of one channel.
std::vector<std::string> ArgomentiFluidsynthPreascoltoCanale(const std::string& wav, const std::string& testoGuadagno,
                                                             bool riverbero, const std::string& opzioneChorus,
                                                             const std::string& banco, const std::string& midi);
