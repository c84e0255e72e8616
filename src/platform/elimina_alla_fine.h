#pragma once
#include <string>

#include "platform/file_semplici.h"

namespace platform {

// Removes the named file when it goes out of scope, whichever way the scope is left.
class TEliminaAllaFine {
public:
    explicit TEliminaAllaFine(const std::string& percorso) : percorso_(percorso) {}
    ~TEliminaAllaFine() { Elimina(percorso_); }
    TEliminaAllaFine(const TEliminaAllaFine&) = delete;
    TEliminaAllaFine& operator=(const TEliminaAllaFine&) = delete;

private:
    const std::string& percorso_;
};

}  // namespace platform
