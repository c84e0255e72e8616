#include "pipeline/griglia_midi.h"

#include <array>
#include <filesystem>

#include "midi/evento_midi.h"
#include "midi/guadagni_griglia.h"
#include "pipeline/griglia_canali.h"

bool ApplicaGrigliaCanaliMidi(std::string& midi, const TTestiGriglia& griglia,
                              std::optional<int32_t> intensitaBatteria) {
    std::array<double, 16> guadagni{};
    std::array<int32_t, 16> ottave{};
    for (int32_t c = 0; c < 16; ++c) {
        double guadagno = 1.0;
        int32_t ottava = 0;
        const int32_t riga = c + 2;
        if (riga < static_cast<int32_t>(griglia.Righe.size())) {
            if (griglia.Colonne > 3) guadagno = InteroCella(griglia.Cella(3, riga), 100) / 100.0;
            if (griglia.Colonne > 5) ottava = InteroCella(griglia.Cella(5, riga), 0);
        }
        if (c == kCanaleBatteria && intensitaBatteria) guadagno = guadagno * *intensitaBatteria / 90.0;
        guadagni[c] = guadagno < 0.01 ? 0.01 : guadagno;
        ottave[c] = ottava;
    }
    std::string nuovo;
    if (!AdattaCanaliGriglia(midi, guadagni, ottave, nuovo)) return false;
    std::error_code ec;
    std::filesystem::remove(midi, ec);
    midi = nuovo;
    return true;
}
