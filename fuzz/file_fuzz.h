#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Readers that take a path see the fuzzer's bytes through one file per process, in tmpfs
// when there is one, rewritten on every input; `estensione` is kept for readers that look
// at it. The file lives until the process ends.
const std::string& FileFuzz(const uint8_t* dati, size_t dimensione, const std::string& estensione = "");
