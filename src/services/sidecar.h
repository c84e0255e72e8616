#pragma once
#include <array>
#include <cstdint>
#include <string>

// Every song has a song folder beside it ("<base>_Files") holding what the suite makes for
// it, and in there its per-song settings file "<base>_sf2.txt" (an INI file shared with the
// song options, the style and the balancing references). The channel grid lives in its
// sections "Canali", "Volume", "Muto" and "Tonalita"; keys at their neutral value are deleted
// rather than written.

// One row of the channel grid.
struct TCanaleSidecarInfo {
    std::string SoundFont;  // .sf2 or .sfz of the channel; empty = the song's global SoundFont
    int32_t Volume = 100;   // percent
    bool Muto = false;
    int32_t Tonalita = 0;   // octave shift
};

// Index 0 = MIDI channel 1.
using TCanaliSidecarArray = std::array<TCanaleSidecarInfo, 16>;

// The file name without folder and without its last extension ("My.Song.mid" -> "My.Song").
std::string BaseNomeMidi(const std::string& midi);

// The song folder with a trailing "/": "<folder>/<base>_Files/", or the MIDI's own folder
// when that folder's name is longer than 6 characters and ends in "_files" in any case.
// Only computed; "" for an empty path.
std::string CartellaFilesDelMidi(const std::string& midi);

// Song folder + base + "_sf2.txt"; "" for an empty path.
std::string PercorsoSidecar(const std::string& midi);

bool SidecarEsiste(const std::string& midi);

// True when the file exists and "Canali"/"GrigliaSalvata" reads true.
bool SidecarGrigliaSalvata(const std::string& midi);

// True, with its value (possibly empty), when the file has the key "Canali"/"Globale".
bool CaricaSidecarSf2Globale(const std::string& midi, std::string& soundFont);

// Writes "Canali"/"Globale", even empty; makes the song folder. Nothing for an empty path.
void SalvaSidecarSf2Globale(const std::string& midi, const std::string& soundFont);

// Reads the whole grid. False when the path is empty or the file is missing; the SoundFont
// and the banks are cleared in every case, the other fields only on success.
bool CaricaSidecarGriglia(const std::string& midi, std::string& soundFont, int32_t& volume,
                          TCanaliSidecarArray& canali);

// Writes the whole grid and marks it saved for good; makes the song folder. Nothing for an
// empty path. A file that cannot be read or written throws std::runtime_error.
void SalvaSidecarGriglia(const std::string& midi, const std::string& soundFont, int32_t volume,
                         const TCanaliSidecarArray& canali);

// Makes the song folder with its missing parents; a failure shows up when the file is written.
void CreaCartellaFilesDelMidi(const std::string& midi);
