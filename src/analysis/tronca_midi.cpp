/*
 * Writes a copy of a MIDI file that stops at a given time. The seconds become a single tick, at
 * which TroncaTraccia cuts each track, so that all of them end together. A song that already ends
 * at or before the cut is not written, and the result is false as for an error.
 */
#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_tempi.h"

using namespace midi_taglio;

namespace {

// The track up to the cut tick, its notes closed and its end of track at the cut.
TTracciaScritta TroncaTraccia(const TTraccia& traccia, int64_t taglio) {
    TTracciaScritta uscita;
    TContatoriNote suonanti{};
    for (const TEvT& e : traccia.Eventi) {
        if (e.Tick > taglio) break;  // ticks never decrease within a track
        // Left out because a new end of track is written at the cut.
        if (EFineTracciaGrezza(e)) continue;
        // Counted, not flagged: two note-ons of a key and one note-off leave 1 still to close. A
        // note-off with nothing open is written but cannot take the count below 0.
        if (ENotaOn(e)) ++Contatore(suonanti, e);
        else if (ENotaOff(e) && Contatore(suonanti, e) > 0) --Contatore(suonanti, e);
        ScriviEvento(uscita, e.Tick, e.Dati);
    }
    ChiudiNoteContate(uscita, suonanti, taglio);
    ScriviFineTraccia(uscita, taglio);
    return uscita;
}

}  // namespace

bool TroncaMidiAtSecondi(const std::string& origine, const std::string& destinazione, double secondi) {
    try {
        // The negated form refuses NaN as well as zero and negative values.
        if (!(secondi > 0)) return false;
        TFileTempi file;
        if (!LeggiFileTempi(origine, file)) return false;
        const int64_t taglio = SecondiATick(file.Tempi, file.Divisione, file.UltimoTick, secondi);
        if (taglio >= file.UltimoTick) return false;
        std::vector<TTracciaScritta> tracce;
        tracce.reserve(file.Tracce.size());
        for (const TTraccia& t : file.Tracce) tracce.push_back(TroncaTraccia(t, taglio));
        return SalvaMidiFile(destinazione, file.Formato, file.Divisione, tracce);
    } catch (...) {
        return false;
    }
}
