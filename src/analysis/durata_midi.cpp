#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_tempi.h"

#include <algorithm>
#include <array>

#include "analysis/note_midi_int.h"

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

TFineSuonoMidi FineSuonoMidi(const std::string& nomeFile) {
    try {
        TTempiNote tempi;
        TNoteMidiIntArray note;
        uint16_t divisione = 0;
        if (!LeggiTempiNote(nomeFile, tempi) || !CaricaNoteMidiInt(nomeFile, note, divisione)) return {};
        if (note.empty()) return {0, 0, 0};
        int64_t fine = 0;
        std::array<bool, 16> canali{};
        for (const TNotaMidiInt& n : note) {
            fine = std::max(fine, n.Fine < 0 ? std::max(tempi.UltimoTick, n.Inizio) : n.Fine);
            canali[n.Canale & 15U] = true;
        }
        const TSecondiTempo secondi = SecondiTempi(tempi.Tempi, tempi.Divisione);
        return {SecondiAlTick(secondi, fine), SecondiAlTick(secondi, fine + 4 * static_cast<int64_t>(tempi.Divisione)),
                static_cast<int32_t>(std::count(canali.begin(), canali.end(), true))};
    } catch (...) {
        return {};
    }
}
