/*
 * Joins two separate reads of one file, the tempo map and the note list, into held times in
 * seconds per channel.
 */
#include "analysis/note_tenute.h"

#include <algorithm>

#include "analysis/midi_taglio_tempi.h"
#include "analysis/note_midi_int.h"

bool LeggiNoteTenute(const std::string& NomeFile, TNoteTenuteCanali& Note) {
    for (std::vector<TNotaTenuta>& canale : Note) canale.clear();
    midi_taglio::TTempiNote tempi;
    TNoteMidiIntArray note;
    uint16_t divisione = 0;
    if (!midi_taglio::LeggiTempiNote(NomeFile, tempi) || !CaricaNoteMidiInt(NomeFile, note, divisione)) return false;
    const TSecondiTempo secondi = midi_taglio::SecondiTempi(tempi.Tempi, tempi.Divisione);
    for (const TNotaMidiInt& n : note) {
        const int64_t fine = n.Fine < 0 ? std::max(tempi.UltimoTick, n.Inizio) : n.Fine;
        // Both ends are converted before subtracting, so a tempo change during the note is
        // counted. The mask keeps the index within the 16 channels.
        Note[n.Canale & 15U].push_back(
            {n.Altezza, n.Velocita, SecondiAlTick(secondi, fine) - SecondiAlTick(secondi, n.Inizio)});
    }
    return true;
}
