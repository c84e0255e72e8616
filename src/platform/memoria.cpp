#include "platform/memoria.h"

#include <malloc.h>

namespace platform {

namespace {
// Lists of a dense song reach tens of MiB; a freed block below these sizes stays with us.
constexpr int kSogliaMmap = 256 * 1024 * 1024;
constexpr int kSogliaRilascio = 512 * 1024 * 1024;
}  // namespace

void ConfiguraMemoriaProcesso() {
    mallopt(M_MMAP_THRESHOLD, kSogliaMmap);
    mallopt(M_TRIM_THRESHOLD, kSogliaRilascio);
}

}  // namespace platform
