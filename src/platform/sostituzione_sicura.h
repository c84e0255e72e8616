#pragma once
#include <string>
#include <string_view>

namespace platform {

// Replaces a file so that a failure at any step never leaves the destination lost or half
// written: the new contents go to destination + ".zor-part" (flushed to disk with fsync),
// the old file, if any, is moved to destination + ".zor-backup-" + tick count, the new file
// is moved into place and the backup deleted. On failure the backup is moved back, the part
// file deleted and the message says what went wrong (including where the backup was kept,
// should even the move back fail). A destination that is a folder is refused untouched.

// Writes the given bytes as the new file.
bool SostituisciFileConTesto(const std::string& destinazione, std::string_view contenuto, std::string& messaggio);

// Moves a file already written elsewhere (for example in the temporary folder) into place;
// it is copied when it lies on another file system. On success the ready file is gone; on
// failure it is left where it was.
bool SostituisciFileConFile(const std::string& destinazione, const std::string& fileNuovo, std::string& messaggio);

// Which move of a replacement failed.
enum class PassoSostituzione { psNessuno, psSpostaPrecedente, psSpostaNuovo };

// The second half, for a caller that has written destination + ".zor-part" itself and may
// still give up before this call: the part is flushed to disk and swapped in as above. On
// failure the part file is left for the caller, the old file is back in place and `passo`
// tells which move failed.
bool MettiParteAlPosto(const std::string& destinazione, std::string& messaggio, PassoSostituzione& passo);

// Tests only: the rename every replacement uses (nullptr: std::rename), so that a failure of
// either move can be provoked where no file permission would stop the superuser.
using TRinominaFile = int (*)(const char* da, const char* a);
void ImpostaRinominaSostituzione(TRinominaFile rinomina);

}  // namespace platform
