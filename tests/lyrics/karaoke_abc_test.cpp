#include <gtest/gtest.h>

#include <fstream>

#include "lyrics/crea_srt.h"
#include "midi/traccia_midi.h"
#include "platform/processo.h"
#include "support/file_temp.h"
#include "testi_prova.h"

namespace {

// A Soft-Karaoke file made by abc2midi from a tune with "w:" lyric lines; the first bar is a
// rest, so the singing starts at 2 s.
const char* const kMelodia =
    "X:1\n"
    "T:Little Song\n"
    "C:Trad\n"
    "M:4/4\n"
    "L:1/4\n"
    "Q:1/4=120\n"
    "K:C\n"
    "z4 | C D E F | G2 G2 |\n"
    "w: Hel-lo my dear friend, sing\n"
    "A A G2 | F F E2 | z4 | D E F G |\n"
    "w: with me to-night, come a-long, * * and stay\n";

TEST(KaraokeAbc, Abc2midiScriveTestiKarECreaSrtNeDaLeRighe) {
    CartellaTest cartella;
    const std::string abc = cartella.file("canzone.abc");
    const std::string midi = cartella.file("canzone.mid");
    std::ofstream(abc) << kMelodia;
    platform::Processo abc2midi;
    if (!abc2midi.Avvia("abc2midi", {abc, "-o", midi, "-silent"})) GTEST_SKIP() << abc2midi.Errore();
    ASSERT_TRUE(abc2midi.AttendiFine(30000));
    ASSERT_EQ(abc2midi.CodiceUscita(), 0) << abc2midi.Uscita();

    // abc2midi writes the words as Text events with the KAR marks ("@" headers, "/" and "\"
    // line starts), never as Lyric events.
    uint16_t divisione = 0;
    TArrayEventi eventi;
    ASSERT_TRUE(LeggiTutteTracceMidi(midi, divisione, eventi));
    size_t testi = 0, lyric = 0;
    bool intestazione = false;
    for (const TEventoMidi& e : eventi) {
        if (e.Tipo != 0xFF) continue;
        lyric += e.TipoMeta == 0x05;
        if (e.TipoMeta != 0x01) continue;
        ++testi;
        intestazione = intestazione || std::string(e.Dati.begin(), e.Dati.end()) == "@KMIDI KARAOKE FILE";
    }
    EXPECT_EQ(lyric, 0u);
    EXPECT_GT(testi, 15u);
    EXPECT_TRUE(intestazione);

    int32_t righe = 0;
    std::string messaggio;
    const std::string srt = cartella.file("canzone.srt");
    ASSERT_TRUE(CreaSrtDaMidi(midi, srt, righe, &messaggio)) << messaggio;
    // abc2midi also labels its tracks with Text events ("note track", "notes/lyric track"):
    // they are not KAR headers, so they come out as a first line at 0 ms. The sung lines start
    // at ticks 1921 and 5761 (2001 and 6001 ms at 480 per quarter and 120 beats a minute); "stay"
    // is sung at 14001 ms, so the last cue ends 4 s later.
    EXPECT_EQ(testi_prova::LeggiTesto(srt),
              "1\n00:00:00,000 --> 00:00:02,001\nnotes/lyric tracknote track\n\n"
              "2\n00:00:01,001 --> 00:00:06,001\nHello my dear friend, sing\n\n"
              "3\n00:00:05,001 --> 00:00:18,001\nwith me tonight, come along, and stay\n\n");
}

}  // namespace
