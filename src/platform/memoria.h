#pragma once

namespace platform {

// Tunes the allocator for a program that reads whole songs and rendered parts into memory
// pass after pass: large blocks are served from the heap and kept after they are freed, so
// the next pass reuses warm pages instead of asking the kernel for fresh ones each time.
void ConfiguraMemoriaProcesso();

}  // namespace platform
