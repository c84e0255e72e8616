#pragma once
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
