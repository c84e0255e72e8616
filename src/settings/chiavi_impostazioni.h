#pragma once
#include <string_view>

#include "settings/impostazioni_globali.h"
#include "platform/file_ini.h"

// Reading and writing of the settings record's keys, shared by the global settings file and
// the song's own options ("OpzioniBrano" of the per-song file, same keys as "Opzioni").

// The "File" and "Impostazioni" keys, each read with the record's value as its default.
void LeggiChiaviFileImpostazioni(const platform::FileIni& ini, TImpostazioniGlobali& impostazioni);
void ScriviChiaviFileImpostazioni(platform::FileIni& ini, const TImpostazioniGlobali& impostazioni);

// The option keys of a section, each read with the record's value as its default, except
// ProteggiCanto, which always comes back false. An empty CorrezioniFamiglia becomes
// "FAVMBCPRG"; a section from before CorrezioneArmonica existed gives it the value of
// ControlloIntonazione.
void LeggiChiaviOpzioni(const platform::FileIni& ini, std::string_view sezione, TImpostazioniGlobali& impostazioni);

// Every option key of the section, ProteggiCanto included, BilanciaVolumi before
// LivellaStrumenti.
void ScriviChiaviOpzioni(platform::FileIni& ini, std::string_view sezione, const TImpostazioniGlobali& impostazioni);

// Every option field of da copied into a, the fields of "File" and "Impostazioni" left alone.
void CopiaChiaviOpzioni(const TImpostazioniGlobali& da, TImpostazioniGlobali& a);
