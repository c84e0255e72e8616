#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/crea_file_audio.h"
#include "pipeline/lettore_preascolto.h"

// The engine-0 preview of "Pre-Ascolta": the whole song through the song-wide passes of
// engine 0 into one working MIDI, one fluidsynth run of at most a minute (the doubling
// shadows as a second run), or the balanced part-by-part render when balancing or levelling
// is on, then a levelling mix into "<base>_preview_motore0.wav" in the song folder, which the
// player plays and keeps. "Pre-Ascolta" has applied its guards, opened the log run and
// disabled the controls before; it stores the cache and the timing afterwards. GUI thread
// only; the event loop is pumped while the outside programs run and the cancel flag is
// polled. Every message goes through platform/dialoghi.h.

// The wall time each fluidsynth run of the preview may take.
inline constexpr uint64_t kLimiteRenderPreascoltoZeroMs = 60000;

// Starts playback of the finished preview WAV; the window's own player start is
// AvviaRiproduzione with its TFinestraLettore.
using TAvviaLettorePreascolto = std::function<TAvvioRiproduzione(
    TStatoJobBrevinto& stato, const std::string& wav, const std::string& etichetta, const TOpzioniRiproduzione&)>;

// What the preview calls on the window. Every callback may be empty.
struct TFinestraPreascoltoZero {
    std::string PercorsoIni;                        // the global settings file; "" the main one
    std::function<void(const std::string&)> Stato;  // Label10
    std::function<std::string()> TestoStato;        // Label10's text now
    std::function<void(bool)> AggiornaStato;        // inputs off while true (for the player)
    // Empty: AvviaRiproduzione with a player window made of Stato and AggiornaStato alone.
    TAvviaLettorePreascolto AvviaLettore;
    // The measuring run of the corrected-MIDI export: ffplay is neither required nor started.
    bool SoloMisuraExport = false;
    uint64_t LimiteRenderMs = kLimiteRenderPreascoltoZeroMs;
};

// How the preview ended. Riproduzione: the WAV plays (or, in the measuring run, the player
// is prepared).
enum class TEsitoPreascoltoZero {
    Riproduzione,
    FluidsynthMancante,
    ErroreCartella,
    ErroreMidi,
    Annullato,
    Timeout,
    NessunFile,
    FileVuoto,
    FFplayMancante,
    ErroreFFplay,
};

struct TRisultatoPreascoltoZero {
    TEsitoPreascoltoZero Esito = TEsitoPreascoltoZero::Riproduzione;
    std::string Wav;         // the preview WAV's path
    bool Bilanciato = false;  // the balanced part-by-part render made it
    bool ConOmbre = false;    // the doubling shadows were rendered and mixed in
    bool Livellato = false;   // the levelling mix succeeded
};

// song folder + MIDI name without extension + "_preview_motore0.wav".
std::string NomeWavPreascoltoZero(const std::string& midi);

// The preview's fluidsynth command without the SoundFont and the MIDI, which come last: 44.1
// kHz, gain 0.25, the chorus as the settings say and the fixed chorus and reverb options.
std::vector<std::string> ArgomentiPreascoltoZero(const std::string& wav, bool chorus);

// The preview of the song midi with the global SoundFont sf2 (both chosen by "Pre-Ascolta");
// controlli gives the sliders, the grid and the drum kit as the window has them.
TRisultatoPreascoltoZero bt_preascoltaClickMotoreZero(TStatoJobBrevinto& stato, const std::string& midi,
                                                     const std::string& sf2, const TControlliCreaFile& controlli,
                                                     const TFinestraPreascoltoZero& finestra);
