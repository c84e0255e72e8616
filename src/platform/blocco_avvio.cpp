#include "platform/blocco_avvio.h"

#include <mutex>

namespace {

std::mutex BloccoLancio;

}  // namespace

bool LanciaProcessoSicuro(platform::Processo& processo, const std::string& programma,
                          const std::vector<std::string>& argomenti, const platform::OpzioniProcesso& opzioni) {
    const std::lock_guard<std::mutex> blocco(BloccoLancio);
    return processo.Avvia(programma, argomenti, opzioni);
}
