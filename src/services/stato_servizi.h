#pragma once

// Every answer and switch the shell services keep for the run back to the program's start:
// the folders and program paths found, the archive, the last folder opened, no diagnostic
// log open, no preview in preparation. Tests call it between cases. GUI thread only.
void ReimpostaStatoServizi();
