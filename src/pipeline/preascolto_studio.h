#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "pipeline/crea_file_audio.h"

// The studio preview of engines 1 and 2 ("Pre-Ascolta"): the song rendered channel by channel
// as "Crea File Audio" renders it (the same channel jobs and render pool, in their preview
// mode), the stems measured for the diagnosis reports, balanced, mixed and mastered into
// "<song folder><base>_preview.wav", which is then handed to the player. No MP3 is written.
// The job runs on the GUI thread and pumps the event loop while its outside programs run;
// the window's click handler calls it after its own checks, with the song's diagnostic log
// open and the mixer's preview switches set. Every message goes through platform/dialoghi.h.

// What the job calls on the window and on the preview's other parts. Every callback may be
// empty.
struct TFinestraPreascolto {
    std::string PercorsoIni;                        // the global settings file; "" the usual one
    std::function<void(const std::string&)> Stato;  // Label10
    std::function<std::string()> TestoStato;        // Label10's text, put back after a tuning step
    // Starts playing the WAV, logging the label; true when playback started. Not set: nothing
    // is played. An exception it raises is shown as "Errore avvio ffplay: ...".
    std::function<bool(const std::string& wav, const std::string& etichetta)> AvviaRiproduzione;
    // The render-time estimate: started with the engine, the song and the start tick
    // (TickCountMs); saved with the engine and the milliseconds the preview took.
    std::function<void(int32_t motore, const std::string& midi, uint64_t inizioMs)> AvviaStimaPreascolto;
    std::function<void(int32_t motore, uint64_t ms)> SalvaStimaPreascolto;
    // The estimate's suffix of the status line ("" when not set).
    std::function<std::string()> TestoAvanzamentoPreascolto;
    // Reveals the song folder once the preview exists; not set: ApriCartellaFile(folder, false).
    std::function<void(const std::string& cartella)> ApriCartella;
    // Receives the channels whose grid bank file is missing ("ch3 (piano.sf2), ..."); it is
    // emptied when the channel jobs start. May be null.
    std::string* SoundFontMancantiPreascolto = nullptr;
};

// How the preview ended.
struct TEsitoPreascoltoStudio {
    // Guardia: ended silently before any work (no song, or no SoundFont where one is needed);
    // Errore: a message said why; Annullato: the Stop button; Completato: the WAV was made.
    TEsitoCreaFile Esito = TEsitoCreaFile::Guardia;
    std::string FilePreascolto;  // the preview WAV once it was made, else ""
    bool Riproduzione = false;   // the player started it (stato.InRiproduzione is then set)
};

// The job (EseguiPreascoltoStudio). midi is the song, as the click handler expanded it; the
// controls give the global SoundFont, the engine (1 or 2), the render sliders, the reverb
// choice and the grid. Whatever ends it, the channel MIDIs and stems are gone afterwards;
// the preview WAV and the reports stay.
TEsitoPreascoltoStudio EseguiPreascoltoStudio(const std::string& midi, TStatoJobBrevinto& stato,
                                              const TControlliCreaFile& controlli,
                                              const TFinestraPreascolto& finestra);
