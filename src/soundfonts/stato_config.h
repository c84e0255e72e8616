#pragma once

// Switches of the settings module itself, published with the others before every job.
struct TStatoConfigManager {
    // The shortened-attack copies of slow SFZ banks are made and used ("AttaccoSfzAccorcia").
    bool AttaccoSfzAttivoGlobale = true;
};

// The one process-wide state, written on the GUI thread before a job starts.
extern TStatoConfigManager StatoConfigManager;
