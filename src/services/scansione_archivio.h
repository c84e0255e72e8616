#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "services/archivio.h"
#include "platform/file_ini.h"

// What the archive window does with the entries of an archive: their order, the search and
// the rebuild of an archive by a folder scan.

// By file name (the last path component, extension included), ASCII case ignored; entries
// with equal names keep their archive order.
void OrdinaVociPerNome(TArrayVociArchivio& voci);

// The search text without its outer blanks, ASCII letters lower-cased, found in the full path
// with ASCII letters lower-cased; an empty search matches every entry.
bool VoceCorrispondeFiltro(const TVoceArchivio& voce, const std::string& filtro);

// The song's MIDI file: folder + base + ".mid", ".MID", ".kar", ".KAR", ".midi", ".MIDI",
// ".Mid", ".Kar", the first that exists; for a song folder ("..._Files", any case) the same
// names in its parent folder; "" when none exists.
std::string TrovaMidiPerNome(const std::string& cartella, const std::string& base);

// One folder scan in progress.
struct TScansioneArchivio {
    TFormatoArchivio Formato = arMidi;
    const bool* Annulla = nullptr;  // the window's stop request, checked at every step
    int32_t NuoviTrovati = 0;
    int32_t SenzaAbbinamento = 0;
    int32_t CartelleVisitate = 0;
    // Every fifth folder: its own name and the songs found so far (the window shows them and
    // processes its pending events).
    std::function<void(const std::string& nomeCartella, int32_t nuovi)> Avanzamento;
    // Every 64 candidates of a folder: the window processes its pending events.
    std::function<void()> ElaboraEventi;
};

// Depth first, no depth limit, folder links not followed. MIDI archive: every per-song
// settings file ("..._sf2.txt") with its MIDI file; MP3 and video archives: every ".mp3"
// valid for the archive. Songs are added to the list in memory with the candidate file's
// modification time.
void ScandisciCartella(platform::FileIni& elenco, const std::string& cartella, TScansioneArchivio& scansione);
