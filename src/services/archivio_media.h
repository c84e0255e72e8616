#pragma once
#include <string>

#include "services/archivio.h"
#include "platform/file_ini.h"

// "archivio_<suffix>.ini", "archivio_mp3_<suffix>.ini" or "archivio_video_<suffix>.ini".
std::string NomeFileArchivio(TFormatoArchivio formato, const std::string& suffisso);

// An existing ".mp3" (any case) with its same-name ".txt" (MP3 archive) or ".srt" (video
// archive) beside it. Never for the MIDI archive.
bool MediaValidoPerArchivio(const std::string& percorso, TFormatoArchivio formato);

// The same-name ".txt" / ".srt" in the medium's folder, name and extension compared without
// regard to ASCII case; "" when there is none.
std::string TrovaTestoOmonimo(const std::string& percorso);
std::string TrovaSrtOmonimo(const std::string& percorso);

// Replaces the "Brani" section of an archive file by that of an INI object in memory (the
// folder scan); "Config" stays. Throws on file errors.
void SostituisciElencoArchivio(const std::string& fileArchivio, const platform::FileIni& elenco);
