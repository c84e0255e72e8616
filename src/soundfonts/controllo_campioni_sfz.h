#pragma once
#include <string>

// Whether an .sfz bank finds its samples on disk, read cheaply the way the renderer resolves
// sample paths (definitions, one level of included files, the default sample folder,
// comments) without rendering: at most five sample references are tested. False only when
// one to five references were tested and none exists; true otherwise, also when nothing
// could be tested or the bank could not be read. Never throws.
bool SfzHaCampioni(const std::string& Percorso);
