#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "analysis/midi_taglio.h"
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

// The medians counted during the walk against those of the full read: the lower middle of
// each channel's sorted note-ons, -1 without notes; both refuse the same files.
inline void StesseMedianeDellaLetturaIntera(const std::string& file) {
    uint16_t formato = 0, divisione = 0;
    midi_taglio::TArrTracce tracce;
    const bool letta = midi_taglio::LeggiMidiFile(file, formato, divisione, tracce);
    TMedianeNote mediane{};
    ASSERT_EQ(MedianeNoteCanaliMidi(file, mediane), letta) << file;
    if (!letta) return;
    std::array<std::vector<int32_t>, 16> note;
    for (const midi_taglio::TTraccia& t : tracce)
        for (const midi_taglio::TEvT& e : t.Eventi)
            if (midi_taglio::ENotaOn(e)) note[CanaleStato(e.Dati[0])].push_back(e.Dati[1] & 0x7F);
    TMedianeNote attese{};
    for (size_t c = 0; c < 16; ++c) {
        std::sort(note[c].begin(), note[c].end());
        attese[c] = note[c].empty() ? -1 : note[c][(note[c].size() - 1) / 2];
    }
    EXPECT_EQ(mediane, attese) << file;
}
