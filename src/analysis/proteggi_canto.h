#pragma once
#include <cstdint>
#include <string>

// "Proteggi il canto": makes room for the sung melody of the guide channel in a working copy
// of the song. Accompaniment notes in the guide's register are turned down while the guide
// sings, bass and drums are held below the guide's level, and loud tom, conga and splash hits
// are tamed. The guide's notes are read from the song itself, because the working copy may
// already have the guide muted. Every pass writes a new temporary file by the module's rule
// (ScriviUscitaProteggi) and reports success only when that file is complete.

// Percussion limiter, then the core step, on the working file; the working file name is
// replaced by each new file (the older one deleted). guida is 0-based, -1 asks the guide
// finder. True when the working file was replaced by either step. The report is empty when
// there is nothing to say.
bool ApplicaProteggiCantoSuTemp(std::string& nomeLavoro, const std::string& brano, int32_t guida,
                                bool limitaPercussioni, std::string& rapporto);

// Lowers the accompaniment, bass and (with batteria) drums of the working file slot by slot
// against the guide of the song. True when the new file was written.
bool ProteggiCantoNucleo(const std::string& brano, const std::string& lavoro, int32_t guida, bool batteria,
                         std::string& nuovoNome, std::string& rapporto);

// Softens tom, conga and splash hits that stand above the snare (or kick) level. True when
// the new file was written.
bool LimitaPercussioniTom(const std::string& lavoro, std::string& nuovoNome, std::string& rapporto);
