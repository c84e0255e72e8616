#pragma once
#include <string>
#include <string_view>

namespace platform {

// Replaces a file so that a failure or a kill at any step never leaves the destination lost
// or half written: the new contents go to destination + ".zor-part" (flushed to disk with
// fsync), the old file, if any, gets a second name destination + ".zor-backup-" + tick count
// (a hard link, a copy where the file system has none), the new file is renamed onto the
// destination in one step and the backup deleted. On failure the old file is still in place,
// the part file deleted and the message says what went wrong. A destination that is a folder
// is refused untouched. Backups that an interrupted earlier replacement left are dealt with
// first (RecuperaSostituzioniInterrotte).

// Writes the given bytes as the new file.
bool SostituisciFileConTesto(const std::string& destinazione, std::string_view contenuto, std::string& messaggio);

// Moves a file already written elsewhere (for example in the temporary folder) into place;
// it is copied when it lies on another file system. On success the ready file is gone; on
// failure it is left where it was.
bool SostituisciFileConFile(const std::string& destinazione, const std::string& fileNuovo, std::string& messaggio);

// Which step of a replacement failed: the backup of the old file or the move of the new one.
enum class PassoSostituzione { psNessuno, psSpostaPrecedente, psSpostaNuovo };

// The second half, for a caller that has written destination + ".zor-part" itself and may
// still give up before this call: the part is flushed to disk and swapped in as above. On
// failure the part file is left for the caller, the old file is still in place and `passo`
// tells which move failed.
bool MettiParteAlPosto(const std::string& destinazione, std::string& messaggio, PassoSostituzione& passo);

// Backups that a replacement killed halfway left beside the destination: when the
// destination is missing the newest one is renamed back onto it, all others are deleted.
// True when a backup was put back. Readers of a file that an older build may have been
// replacing call it before they read.
bool RecuperaSostituzioniInterrotte(const std::string& destinazione);

// Tests only: the rename every replacement uses (nullptr: std::rename), so that a failure of
// either move can be provoked where no file permission would stop the superuser.
using TRinominaFile = int (*)(const char* da, const char* a);
void ImpostaRinominaSostituzione(TRinominaFile rinomina);
// Tests only: the hard link that makes the backup (nullptr: link).
using TCollegaFile = int (*)(const char* da, const char* a);
void ImpostaCollegaSostituzione(TCollegaFile collega);

}  // namespace platform
