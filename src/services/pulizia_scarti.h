#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Scrap files: what rendering a song leaves in its song folder (diagnostic logs, balancing
// tables, the preview cache, quick-preview copies, stems and temporary WAVs). The song's own
// settings file, its MIDI, MP3 and video files are never scrap.

using TElencoFile = std::vector<std::string>;

// True when the file name (folder ignored, letter case ignored) is scrap, with the song it
// belongs to as a lower-case base name (quick-preview endings "_rapida<digits>" removed).
bool FileScartoZor(const std::string& percorso, std::string& baseBrano);

// The song base of a lower-case scrap name; false when the name is not scrap. Names derived
// from other scrap names recurse, at most 3 levels deep.
bool BaseBranoDaScarto(const std::string& nome, int32_t profondita, std::string& baseBrano);

// Appends the scrap files of one song that lie directly in its song folder.
void ElencaScartoBrano(const std::string& cartellaBrano, const std::string& baseBrano, TElencoFile& elenco);

// Appends the scrap files of every song folder ("..._Files") at or below the folder, at most
// 12 levels down; hidden folders and symbolic links are not followed.
void ElencaScartoCartella(const std::string& cartella, TElencoFile& elenco);

// Total size in bytes of the listed files that exist.
int64_t DimensioneElenco(const TElencoFile& elenco);

// Deletes the listed files that still exist; the number deleted, and how many could not be.
int32_t EliminaElenco(const TElencoFile& elenco, int32_t& nonEliminati);

// "1024 KB", "1.0 MB": the size as the confirmation shows it.
std::string TestoDimensione(int64_t byte);

// The current song's scrap files: listed, counted, confirmed by the user, deleted.
void PulisciLogBranoCorrente(const std::string& midi, bool inglese);

// The same for every song below a folder the user picks, starting in `cartellaIniziale`.
void PulisciLogInCartella(const std::string& cartellaIniziale, bool inglese);
