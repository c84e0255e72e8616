#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Readers that take a path see the fuzzer's bytes through one file per process, in tmpfs
// when there is one, rewritten on every input; `estensione` is kept for readers that look
// at it. The file lives until the process ends.
const std::string& FileFuzz(const uint8_t* dati, size_t dimensione, const std::string& estensione = "");
// The same bytes written to a path of the caller's inside that folder (its parents made),
// for readers that find their file by a name derived from another, such as a song's folder.
void ScriviFileFuzz(const std::string& percorso, const uint8_t* dati, size_t dimensione);
// The folder of the process's fuzz files, without a final "/".
const std::string& CartellaFuzz();
