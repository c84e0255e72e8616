/*
 * Builds temporary file names whose uniqueness within the process rests on an atomic counter,
 * since fetch_add hands concurrent calls different numbers even at the same tick count.
 */
#include "midi/nome_temp.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>

#include "platform/cartella_temp.h"
#include "platform/tempo.h"

namespace {
std::atomic<int32_t> ContatoreNomiTemp{0};
}

std::string NomeFileTempUnico(const std::string& prefisso, const std::string& estensione) {
    const int32_t numero = ContatoreNomiTemp.fetch_add(1) + 1;
    return platform::CartellaTemporanea() + prefisso + std::to_string(getpid()) + "_" +
           std::to_string(platform::TickCountMs()) + "_" + std::to_string(numero) + estensione;
}
