#pragma once
#include <string>
#include <vector>

#include "soundfonts/qualita_sf.h"

// The quality of an .sfz bank measured without rendering it: the text is read the way the
// renderer resolves it (headers and their inheritance, "#define", "#include",
// "default_path", comments), its regions become zones, and the sample files are measured by
// size and by the headers of at most 24 of them. Bounded for pathological banks: 200,000
// lines, 30,000 zones, includes four deep. Nothing raises: what cannot be read is left out.

// Through the quality cache (tag "Z1" for a drum kit, "Z0" otherwise); a valid result with
// no missing sample is stored. GUI thread only.
TQualitaSF MisuraQualitaSFZ(const std::string& percorso, bool batteria);

// The same, always measured now and never touching the cache; safe on worker threads.
TQualitaSF MisuraQualitaSfzSenzaCache(const std::string& percorso, bool batteria);

// Appends the absolute paths of every sample file the bank refers to, release and
// keyswitched regions included, in order of first use; inclusi, when given, gets the path of
// every "#include" file opened or looked for, so that a caller can tell when the list changes.
void CampioniUsatiSfz(const std::string& percorso, std::vector<std::string>& campioni,
                      std::vector<std::string>* inclusi = nullptr);

// A note value as a key: "61", "c#4", "db4" (c4 is 60); the default when unreadable.
int32_t NumeroNotaSfz(const std::string& testo, int32_t predefinito);
