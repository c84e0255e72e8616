#include "services/testi_griglia.h"

const std::string& TTestiGriglia::Cella(int32_t Colonna, int32_t Riga) const {
    static const std::string vuota;
    if (Riga < 0 || Colonna < 0 || Colonna >= Colonne || static_cast<size_t>(Riga) >= Righe.size()) return vuota;
    const std::vector<std::string>& riga = Righe[static_cast<size_t>(Riga)];
    return static_cast<size_t>(Colonna) < riga.size() ? riga[static_cast<size_t>(Colonna)] : vuota;
}

