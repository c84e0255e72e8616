#pragma once
#include <stdexcept>

#include "platform/file_ini.h"

// Writes a settings file back and hands a failure on to the caller, who gets the file name
// and the reason.
inline void SalvaIni(const platform::FileIni& ini) {
    std::string messaggio;
    if (!ini.UpdateFile(messaggio)) throw std::runtime_error(messaggio);
}
