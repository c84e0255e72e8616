#pragma once
#include <array>
#include <compare>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_ini.h"

// The three song archives: INI files in the data folder listing the files the user worked
// on, each with its use count and last use, so that a tool can reopen a song. Under a songs
// root, paths are kept relative, which lets the archives of other systems be imported.

enum TFormatoArchivio : int32_t { arMidi = 0, arMP3 = 1, arVideo = 2 };

// A local date and time as the archive writes it; all zero when absent.
struct TDataOra {
    int32_t Anno = 0, Mese = 0, Giorno = 0, Ora = 0, Minuto = 0, Secondo = 0;
    auto operator<=>(const TDataOra&) const = default;
    bool Vuota() const { return *this == TDataOra{}; }
};

struct TVoceArchivio {
    std::string Percorso;  // full path in memory, the stored form in the file
    TDataOra UltimoUso;
    int32_t Utilizzi = 0;
};
using TArrayVociArchivio = std::vector<TVoceArchivio>;

// The current archive, shared by every window (GUI thread only): the file, its songs root
// (ending with "/", or empty) and its kind. Switched to another kind for the length of one
// call by RegistraMedia and the archive window.
struct TStatoArchivio {
    std::string PercorsoArchivio;
    std::string RadiceBrani;
    TFormatoArchivio FormatoCorrente = arMidi;
};
extern TStatoArchivio StatoArchivio;

// Back to the start of the program: no archive, no root, the MIDI kind (tests).
void ReimpostaStatoArchivio();

// The system suffixes of the archive names, this system's own among them.
extern const std::array<std::string_view, 3> SuffissiSistemi;

// --- Entries as stored ---

// MD5 of the stored path with ASCII letters lower-cased: paths differing only in case share it.
std::string ChiaveVoce(const std::string& salvato);
// "count|yyyy-mm-ddThh:nn:ss|stored path".
std::string CodificaVoce(const TVoceArchivio& voce);
// False for a value with fewer than two "|" or an empty path; a bad count reads as 0.
bool DecodificaVoce(const std::string& valore, TVoceArchivio& voce);
std::string FormattaDataVoce(const TDataOra& quando);
// By position; a text of 18 characters or fewer, or no valid date and time, reads as empty.
TDataOra LeggiDataVoce(const std::string& testo);
TDataOra DataOraLocale(std::time_t istante);
TDataOra AdessoLocale();

// The path behind the current songs root when it lies under it (ASCII case ignored), else the
// path unchanged.
std::string PercorsoDaSalvare(const std::string& percorso);
// Not empty, not starting with "/" or "\" and without ":" as second character.
bool PercorsoRelativo(const std::string& salvato);
// A relative path behind the root (none without a root); an absolute one unchanged.
std::string PercorsoAssoluto(const std::string& salvato, const std::string& radice);
// The "Radice" of an archive file with a final "/"; empty when the file or key is missing.
std::string LeggiRadice(const std::string& fileArchivio);
// The entry under the stored path's key, when there is one that decodes.
bool LeggiVoce(const platform::FileIni& archivio, const std::string& salvato, TVoceArchivio& voce);
// Adds the file with count 0 and the given time unless it is listed; true when added. Does
// not save.
bool AggiungiVoceSeNuova(platform::FileIni& archivio, const std::string& percorso, const TDataOra& quando);

// --- Operations on the current archive ---

// The MIDI archive of the data folder becomes current (the argument is not needed for that).
void ImpostaPercorsoArchivio(const std::string& percorsoIni);
std::string PercorsoArchivioCorrente();

// One more use of the file, now. Never fails towards the caller.
void RegistraBrano(const std::string& percorso);

// One more use of a medium in the archive of its kind, when MediaValidoPerArchivio holds.
void RegistraMedia(const std::string& percorso, TFormatoArchivio formato);

// The entries with full paths, in file order (missing files included). Throws when the
// archive exists but cannot be read.
TArrayVociArchivio CaricaArchivio();

// Throws when the archive cannot be read or written.
void RimuoviDaArchivio(const std::string& percorso);

// Sets (or, with "", clears) the songs root and stores every entry anew under it. Entries
// without a full path under the old root are lost. Throws on file errors.
void ImpostaRadiceBrani(const std::string& cartella);

// Adds the relative entries of the other systems' archives of the current kind that exist
// under the songs root. True when any such archive exists. Throws on file errors.
bool ImportaDaAltriSistemi(int32_t& importati, int32_t& nonImportabili);
