#pragma once
#include <cstdint>
#include <string>

#include "analysis/confini_pedale.h"

// The final rewrite of the humanisation chain (see umanizza.h), in two passes over the bytes.
struct TRiscritturaUmanizzata {
    int32_t Canale = 0;
    bool Batteria = false;
    int32_t Programma = -1;
    int32_t Pan = -999;
    int32_t ProgrammaSostituto = -1;
    bool AntiMolla = false;
    int32_t SogliaAntiMolla = 0;
};

// True when the whole output was written; false, with no file, on an unreadable or short
// source or a failed write. A truncated source gives the tracks read so far, and the
// header's track count is set to the chunks written.
bool RiscriviUmanizzato(const std::string& sorgente, const std::string& uscita, const TRiscritturaUmanizzata& r,
                        const TConfiniPedale& confini);
