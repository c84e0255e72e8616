#pragma once
#include <string>
#include <vector>

#include "platform/dialoghi.h"

// A file dialog as the window configures it once and opens it through the dialog interface.
struct TDialogoFile {
    std::string Titolo;
    std::vector<platform::FiltroFile> Filtri;
};
