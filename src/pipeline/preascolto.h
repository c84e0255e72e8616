#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pipeline/cache_preascolto.h"
#include "pipeline/crea_file_audio.h"
#include "pipeline/preascolto_motore_zero.h"
#include "pipeline/preascolto_studio.h"

// "Pre-Ascolta": the song heard as "Crea File Audio" would make it, without an MP3. An
// unchanged song (same signature, its preview WAV still there) plays again at once from the
// preview cache; otherwise engine 0 renders the whole song in one run and engines 1 and 2
// through the studio preview. After a preview that plays, the cache is stored and the song's
// audio rules may be proposed, which restarts the preview once the click has returned. The
// job runs on the GUI thread and sees the window only through the values below.

// What the click calls on the window. Every callback may be empty.
struct TFinestraClicPreascolto {
    std::function<void()> AllineaGriglia;             // AllineaGrigliaAlMotore
    std::function<void()> ForzaTerminazioneProcesso;  // the player stopped before a new preview
    std::function<void(bool)> AggiornaStato;          // inputs off while a preview is prepared
    std::function<TControlliFirma()> ControlliFirma;  // the controls as the signature reads them
    // The cache's replay: true when playback started (no message when it cannot).
    TAvviaRiproduzioneCache RiproduciDallaCache;
    // The rule proposals after a preview that plays; true when the song's rules changed.
    std::function<bool()> ProponiRegoleDaPreascolto;
    // The 60-second window chosen in the window combo: true with its index, start and length.
    std::function<bool(int32_t& indice, double& inizio, double& durata)> FinestraPreascoltoScelta;
    // The quick preview of that window; the click ends after it.
    std::function<void(int32_t indice, double inizio, double durata)> AnteprimaRapidaFinestra;
    // Queues the restart of the preview (RilanciaPreascoltoAuto) after the click.
    std::function<void()> AccodaRilancio;
    // The measuring run of the corrected-MIDI export: the whole song is rendered and balanced
    // for the cache, without a window choice, a cache replay, playback or rule proposals (a
    // proposal accepted there would change the song's settings, and with them the signature
    // the export then looks for).
    bool SoloMisuraExport = false;
    // The studio preview's own callbacks (status, player start, estimate, settings path).
    TFinestraPreascolto Studio;
    // Engine 0's whole-song preview and its callbacks.
    TFinestraPreascoltoZero MotoreZero;
};

// The click (bt_preascoltaClick). controlli is read once at the start.
TEsitoCreaFile Preascolta(TStatoJobBrevinto& stato, const TControlliCreaFile& controlli,
                          const TFinestraClicPreascolto& finestra);
