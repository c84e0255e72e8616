#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/midi_taglio.h"
#include "pipeline/crea_file_audio.h"

// The 60-second preview windows of a long song. A song of at least 90 seconds is offered in
// windows of one minute (a remainder under 20 s goes into the last window) besides the whole
// song; a chosen window is cut into its own MIDI beside the song, given a copy of the song's
// settings file and previewed like a song while the clock shows song time.

// The items of the preview-window combo for a song; mediane, when given, gets the song's
// medians from the same read (see DurataEFinestraAutoMidi).
struct TFinestrePreascolto {
    std::vector<std::string> Voci;  // one per window ("0-60 s", ...), then the whole song
    int32_t NumeroFinestre = 0;     // the window items; 0 for a short or unreadable song
    int32_t Predefinita = 0;        // the busiest window, 0 without windows
};
TFinestrePreascolto FinestrePreascolto(const std::string& midi, bool inglese, TMedianeMidi* mediane = nullptr);

// Whether item indice of a combo with numeroFinestre windows is a window of the song, with
// its start and length in seconds (the last window runs to the song's end).
bool FinestraPreascoltoScelta(const std::string& midi, int32_t numeroFinestre, int32_t indice, double& inizio,
                              double& durata);

// The MIDI of window indice (0-based): base + "_rapida" + (indice + 1) in the song folder.
std::string PercorsoMidiFinestra(const std::string& midi, int32_t indice);

// What the quick window preview calls on the window.
struct TFinestraAnteprimaRapida {
    // The MIDI field shows a file, without its change handler running.
    std::function<void(const std::string&)> MostraMidi;
    // "Pre-Ascolta" with no sender, on the file the field shows.
    std::function<void()> Preascolta;
};

// The quick preview of one window of the song midi (full path). The MIDI field shows the song
// again afterwards, also after an error, which is passed on; a playing window keeps its
// song-time clock offset. A song that would play implausibly long is refused as the job
// refuses it, before any window is cut.
void AnteprimaRapidaFinestra(const std::string& midi, int32_t indice, double inizio, double durata,
                             const TStatoJobBrevinto& stato, const TFinestraAnteprimaRapida& finestra);

// The song's own options and proposals cleared and its defaults written again, the two SFZ
// switches on.
void AzzeraOpzioniSidecar(const std::string& midi);
