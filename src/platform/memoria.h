#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace platform {

// Tunes the allocator for a program that reads whole songs and rendered parts into memory
// pass after pass: large blocks are served from the heap and kept after they are freed, so
// the next pass reuses warm pages instead of asking the kernel for fresh ones each time.
void ConfiguraMemoriaProcesso();

// The machine's memory as the kernel's /proc/meminfo gives it, in kB (1024 bytes).
struct TMemoriaSistema {
    uint64_t TotaleKB = 0;                  // MemTotal; 0 when missing or not a number
    std::optional<uint64_t> DisponibileKB;  // MemAvailable (kernels from 3.14); 0 when not a number
};

// Reads /proc/meminfo; an unreadable file gives the empty record.
TMemoriaSistema MemoriaSistema();
// The same from a text in the form of /proc/meminfo.
TMemoriaSistema MemoriaDaMeminfo(std::string_view meminfo);

}  // namespace platform
