#pragma once

// The settings loader's switch for the SFZ bank copies, published with the others before
// every job.
struct TStatoConfigManager {
    // The shortened-attack copies of slow SFZ banks are made and used ("AttaccoSfzAccorcia").
    bool AttaccoSfzAttivoGlobale = true;
};

// The one process-wide state, written on the GUI thread before a job starts.
extern TStatoConfigManager StatoConfigManager;

// The switch, the SFZ answers and the bank coverage remembered for the run back to the
// program's start. Tests call it between cases.
void ReimpostaStatoSoundfont();
