#pragma once
#include <string>

// Opens the folder that holds the path in the desktop's file manager, unless that folder was
// the last one opened and force is false. Shows no message. GUI thread only.
void ApriCartellaFile(const std::string& percorso, bool forza);

// Forgets the last folder opened (tests).
void AzzeraUltimaCartellaAperta();
