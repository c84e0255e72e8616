#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_tempi.h"

using namespace midi_taglio;

double DurataMidiSecondi(const std::string& nomeFile) {
    try {
        TTempiNote file;
        if (!LeggiTempiNote(nomeFile, file)) return -1;
        return TickASecondi(file.Tempi, file.Divisione, file.UltimoTick);
    } catch (...) {
        return -1;
    }
}
