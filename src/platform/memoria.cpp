#include "platform/memoria.h"

#include <malloc.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/righe_testo.h"

namespace platform {

namespace {
// Lists of a dense song reach tens of MiB; a freed block below these sizes stays with us.
constexpr int kSogliaMmap = 256 * 1024 * 1024;
constexpr int kSogliaRilascio = 512 * 1024 * 1024;

// A "<number> kB" figure's number; 0 when it is not one.
uint64_t Kilobyte(std::string_view valore) {
    uint64_t kb = 0;
    const auto [fine, errore] = std::from_chars(valore.data(), valore.data() + valore.size(), kb);
    return errore != std::errc() || fine == valore.data() ? 0 : kb;
}
}  // namespace

void ConfiguraMemoriaProcesso() {
    mallopt(M_MMAP_THRESHOLD, kSogliaMmap);
    mallopt(M_TRIM_THRESHOLD, kSogliaRilascio);
}

TMemoriaSistema MemoriaDaMeminfo(std::string_view meminfo) {
    TMemoriaSistema memoria;
    memoria.TotaleKB = Kilobyte(ValoreDopoDuePunti(meminfo, "MemTotal"));
    const std::string disponibile = ValoreDopoDuePunti(meminfo, "MemAvailable");
    if (!disponibile.empty()) memoria.DisponibileKB = Kilobyte(disponibile);
    return memoria;
}

TMemoriaSistema MemoriaSistema() {
    std::ifstream in("/proc/meminfo");
    return MemoriaDaMeminfo(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
}

}  // namespace platform
