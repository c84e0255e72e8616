#pragma once
#include <cstdint>
#include <string>

#include "settings/impostazioni_globali.h"

// The settings a job runs with for one song: the global settings, with the song's own option
// values (section "OpzioniBrano" of its per-song file) laid over them when it has them. With
// applica the settings, the song's guide channel and its muted guide channels are also
// published into the module switches that the passes, the balancing and the mixer read; the
// guide channel used for a song is remembered in section "GuidaLivelli" of the global file.
// Without applica nothing but the returned record is computed: no switch, cache or file
// changes. Files that exist but cannot be read, or a guide that cannot be stored, throw
// std::runtime_error.
TImpostazioniGlobali CaricaImpostazioniEffettive(const std::string& percorsoIni, const std::string& midi,
                                                 bool applica);

// Copies the settings into the module switches (correction letters, echo and doubling
// switches, shortened SFZ attacks).
void DiffondiImpostazioni(const TImpostazioniGlobali& impostazioni);

// The song's guide channel, 0-based, or -1: the chosen 1-based channel when it is 1-16 and
// not 10 (remembered under the MD5 of the song's absolute path), else the one remembered for
// the song, else the one the guide finder picks. -1 when the MIDI file does not exist.
int32_t CanaleGuidaBrano(const std::string& percorsoIni, const std::string& midi, int32_t canaleScelto);

// The per-song file exists and its "OpzioniBrano"/"Override" reads true.
bool SidecarHaOverrideOpzioni(const std::string& midi);
// The same on the per-song file already read.
bool SidecarHaOverrideOpzioni(const platform::FileIni& sidecar);

// Writes "Override" and every option key into "OpzioniBrano", making the song folder; other
// sections stay. Nothing for an empty path; a file that cannot be written throws.
void SalvaSidecarOpzioni(const std::string& midi, const TImpostazioniGlobali& impostazioni);
