#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/midi_taglio_tempi.h"
#include "midi/evento_midi.h"

// The timing read that keeps no events against the full read of the same file: both refuse
// it, or both give the same division, tempo map, last tick and note-ons in the same order.
inline void StessiTempiDellaLetturaIntera(const std::string& file) {
    midi_taglio::TFileTempi intera;
    midi_taglio::TTempiNote leggera;
    const bool letta = midi_taglio::LeggiFileTempi(file, intera);
    ASSERT_EQ(midi_taglio::LeggiTempiNote(file, leggera), letta) << file;
    if (!letta) return;
    EXPECT_EQ(leggera.Divisione, intera.Divisione) << file;
    EXPECT_EQ(leggera.Tempi.Tick, intera.Tempi.Tick) << file;
    EXPECT_EQ(leggera.Tempi.Microsecondi, intera.Tempi.Microsecondi) << file;
    EXPECT_EQ(leggera.UltimoTick, intera.UltimoTick) << file;
    std::vector<std::pair<int64_t, int>> attese;
    for (const midi_taglio::TTraccia& t : intera.Tracce)
        for (const midi_taglio::TEvT& e : t.Eventi)
            if (midi_taglio::ENotaOn(e)) attese.emplace_back(e.Tick, CanaleStato(e.Dati[0]));
    std::vector<std::pair<int64_t, int>> lette;
    for (const midi_taglio::TNotaAccesa& n : leggera.NoteAccese) lette.emplace_back(n.Tick, n.Canale);
    EXPECT_EQ(lette, attese) << file;
}
