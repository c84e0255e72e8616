#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/processo.h"

// The one process-wide lock around the start of the outside programs that several threads
// launch at once (the per-channel renderers, the loudness measurements, the tuning probes):
// starts follow one another, the programs themselves run side by side.

// Starts the program under the lock and gives Avvia's answer; the lock is held only for the
// start, the caller waits for and reads the process outside it. An exception of the start
// reaches the caller with the lock already left.
bool LanciaProcessoSicuro(platform::Processo& processo, const std::string& programma,
                          const std::vector<std::string>& argomenti, const platform::OpzioniProcesso& opzioni = {});

// What the lock has cost since the process began: the starts made, how many found the lock
// taken, the nanoseconds those spent waiting for it and the nanoseconds it was held. Only a
// start that finds the lock taken reads the clock to wait.
struct TContiBloccoLancio {
    uint64_t Avvii = 0;
    uint64_t Attese = 0;
    uint64_t AttesaNs = 0;
    uint64_t TenutoNs = 0;
};
TContiBloccoLancio ContiBloccoLancio();
