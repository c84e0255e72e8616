#pragma once
#include <string>

// Copies a file over another through the safe replacement: a failure keeps the earlier
// destination whole. False, with the reason, when the source cannot be read or the
// destination written.
bool CopiaFileStile(const std::string& sorgente, const std::string& destinazione, std::string& messaggio);
