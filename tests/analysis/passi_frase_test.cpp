/*
 * Writes small songs to a temporary folder, runs the two phrase passes on a channel and reads the
 * result back as notes and controller lists to compare in ticks. The first pass replaces a wind
 * channel's modulation with short swells at the ends of long notes. The second lengthens the last
 * note of a phrase into the rest and adds expression, accent or vibrato according to the program.
 * Both return false and leave no output file when there is nothing to treat. The switch and the
 * report text live in the global StatoRuoliMusicali, so a test that changes them must put them
 * back or use them up.
 */
#include "analysis/passi_frase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "balance/note_uscita.h"
#include "analysis/stato_ruoli_musicali.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace canzone_prova;
using note_uscita::Controlli;
using note_uscita::NoteCanale;
using Valori = std::vector<std::array<int64_t, 2>>;

// At 120 bpm and 480 ticks per quarter one second is 960 ticks: 0.4 s = 384, 0.3 s = 288,
// 0.25 s = 240, 0.06 s = 58 and 0.12 s = 115 (rounded).

struct TCasoVibrato {
    const char* Nome;
    // The program is added by the test loop, so a case lists its controllers and notes only.
    TArrayEventi Eventi;  // besides program 73 on channel 0
    bool Scrive;
    Valori Modulazione;   // controller 1 of the output
};

// Each pair is a start and an end tick, while AggiungiNota takes a duration, hence the
// subtraction. The notes go after the events passed in, so those keep their indexes.
TArrayEventi ConNote(TArrayEventi eventi, std::initializer_list<std::array<int64_t, 2>> note) {
    for (const auto& n : note) AggiungiNota(eventi, n[0], n[1] - n[0], 0, 72, 90);
    return eventi;
}

// The swell for a note from 960 to 1920 starts 0.4 s before its end, at 1920 - 384 = 1536, and
// steps up 58 and 115 ticks later. A source depth of 64 peaks at 20, in thirds cut to whole
// numbers: 6, 13, 20. The 0 at the note's end closes it. The source's own controller events are
// absent from this list because the pass drops them.
const Valori kSvolta = {{1536, 6}, {1594, 13}, {1651, 20}, {1920, 0}};

TEST(VibratoFinaliMidi, SwellsAtTheEndOfLongNotesBeforeRests) {
    // The limits are tested from both sides: 1334 - 960 = 374 ticks is 0.39 s, under the 384
    // needed, and a next note at 2198 leaves 278 ticks where 2208 leaves exactly 288. Those second
    // notes last about 0.1 s, too short for a swell of their own.
    const TCasoVibrato casi[] = {
        {"a long last note", ConNote({Controllo(0, 0, 1, 64)}, {{960, 1920}}), true, kSvolta},
        {"0.39 s is too short", ConNote({Controllo(0, 0, 1, 64)}, {{960, 1334}}), true, {}},
        {"the next note 0.29 s after its end", ConNote({Controllo(0, 0, 1, 64)}, {{960, 1920}, {2198, 2300}}), true, {}},
        {"the next note 0.3 s after its end", ConNote({Controllo(0, 0, 1, 64)}, {{960, 1920}, {2208, 2300}}), true, kSvolta},
        {"modulation deepened while the note sounds",
         ConNote({Controllo(0, 0, 1, 10), Controllo(1200, 0, 1, 64)}, {{960, 1920}}), true, kSvolta},
        {"modulation 0 only: removed, no swell", ConNote({Controllo(0, 0, 1, 0)}, {{960, 1920}}), true, {}},
        {"modulation after the note does not count", ConNote({Controllo(2000, 0, 1, 64)}, {{960, 1920}}), true, {}},
        {"a depth of 6 gives 2, 4, 6", ConNote({Controllo(0, 0, 1, 6)}, {{960, 1920}}), true,
         {{1536, 2}, {1594, 4}, {1651, 6}, {1920, 0}}},
        {"a flute without modulation is left alone", ConNote({}, {{960, 1920}}), false, {}},
    };
    CartellaTest cartella;
    for (const TCasoVibrato& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TArrayEventi t = caso.Eventi;
        t.insert(t.begin(), Programma(0, 0, 73));
        const std::string origine = ScriviCanzone(cartella.file("vib.mid"), {{Tempo(0, 500000)}, t});
        const std::string destinazione = cartella.file("uscita.mid");
        EXPECT_EQ(VibratoFinaliMidi(origine, destinazione, 0), caso.Scrive);
        // When nothing is written the expected list is empty, so Controlli has to yield no events
        // for a file that does not exist.
        EXPECT_EQ(Controlli(destinazione, 0, 1), caso.Modulazione);
        if (caso.Scrive) {
            EXPECT_EQ(NoteCanale(destinazione, 0), NoteCanale(origine, 0));
        }
        // The cases share one output name; a file left behind would be read as the result of a
        // later case that writes nothing.
        fs::remove(destinazione);
    }
}

TEST(VibratoFinaliMidi, OnlyWindsAndOnlyWithTheSwitch) {
    CartellaTest cartella;
    // There is no tempo event here, so the MIDI default of 120 bpm applies and the ticks mean the
    // same as in the other songs.
    TArrayEventi t = ConNote({Programma(0, 0, 40), Controllo(0, 0, 1, 64)}, {{960, 1920}});
    const std::string archi = ScriviCanzone(cartella.file("archi.mid"), {t});
    EXPECT_FALSE(VibratoFinaliMidi(archi, cartella.file("a.mid"), 0));
    // ConNote appends its notes, so index 0 is still the program change and only the instrument
    // differs from the refused song.
    t[0] = Programma(0, 0, 56);
    const std::string tromba = ScriviCanzone(cartella.file("tromba.mid"), {t});
    StatoRuoliMusicali.VibratoFinaliAttivo = false;
    EXPECT_FALSE(VibratoFinaliMidi(tromba, cartella.file("a.mid"), 0));
    // The switch must be on again before the channel 9 call, or that refusal would prove nothing
    // about the channel.
    ReimpostaStatoRuoliMusicali();
    EXPECT_FALSE(VibratoFinaliMidi(tromba, cartella.file("a.mid"), 9));
    EXPECT_FALSE(fs::exists(cartella.file("a.mid")));
    // The same song is accepted on channel 0, which shows that the switch alone caused the first
    // refusal. It comes last because it creates the file whose absence was just checked.
    EXPECT_TRUE(VibratoFinaliMidi(tromba, cartella.file("a.mid"), 0));
}

struct TCasoFrase {
    const char* Nome;
    TArrayEventi Prima;             // program and controllers of channel 0
    uint8_t Velocita;               // of the phrase's last note
    std::optional<int64_t> Pausa;   // rest before a short next note; none: the song ends
    // Doubles as the expected return value: above 0 the pass must succeed, and with 0 the
    // remaining expectations are not looked at.
    int64_t Fine;                   // end of the last note in the output; 0: nothing written
    Valori Espressione, Modulazione;
    uint8_t VelocitaUscita;
    // An empty text means that the report is not compared for this case.
    const char* Rapporto;
};

// A phrase of three notes: 0-400, 480-880 and 960-1440 (0.5 s), then the rest.
std::string Frase(const std::string& nome, const TCasoFrase& caso) {
    TArrayEventi t = caso.Prima;
    AggiungiNota(t, 0, 400, 0, 60, 80);
    AggiungiNota(t, 480, 400, 0, 62, 80);
    AggiungiNota(t, 960, 480, 0, 64, caso.Velocita);
    if (caso.Pausa) AggiungiNota(t, 1440 + *caso.Pausa, 100, 0, 65, 80);
    return ScriviCanzone(nome, {{Tempo(0, 500000)}, t});
}

TEST(FineFraseMidi, PhraseEndsRingIntoTheRest) {
    // The swell peaks a quarter into the 480-tick note (960 + 120), is back at the base level at
    // 1224, falls to three quarters of it at the old end (124 gives 93) and returns to it at the
    // new end. Without an expression event the base is 127, so the low point is 95.
    const Valori gonfia = {{0, 124}, {1080, 127}, {1224, 124}, {1440, 93}, {1920, 124}};
    // The added length is half the rest, up to 0.6 s: a rest of 960 ticks gives 480 and an end at
    // 1920, while 1920 ticks give 576 instead of 960. Guitar vibrato begins 240 ticks into the
    // note, at 1200, and climbs 4, 8, 12 before its closing 0.
    const TCasoFrase casi[] = {
        {"a wind before a rest of 1 s: 0.5 s more and an expression swell",
         {Programma(0, 0, 73), Controllo(0, 0, 11, 124)}, 90, 960, 1920, gonfia, {}, 90,
         "fine frase ch1 (GM 73): 1 note allungate, 0 accenti, 0 vibrati, 1 gonfiate CC11"},
        {"a rest of 2 s: 0.6 s more", {Programma(0, 0, 73)}, 90, 1920, 1440 + 576,
         {{1080, 127}, {1224, 127}, {1440, 95}, {2016, 127}}, {}, 90, ""},
        {"the end of the song: half of 1.2 s", {Programma(0, 0, 73)}, 90, std::nullopt, 1440 + 576,
         {{1080, 127}, {1224, 127}, {1440, 95}, {2016, 127}}, {}, 90, ""},
        {"expression 0: lengthened without a swell", {Programma(0, 0, 73), Controllo(0, 0, 11, 0)}, 90, 960, 1920,
         {{0, 0}}, {}, 90, ""},
        {"a guitar accent and vibrato", {Programma(0, 0, 27)}, 120, 960, 1920, {},
         {{1200, 4}, {1258, 8}, {1315, 12}, {1920, 0}}, 127,
         "fine frase ch1 (GM 27): 1 note allungate, 1 accenti, 1 vibrati, 0 gonfiate CC11"},
        {"a guitar of velocity 19 keeps it; its own modulation stops the vibrato",
         {Programma(0, 0, 29), Controllo(0, 0, 1, 0)}, 19, 960, 1920, {}, {{0, 0}}, 19,
         "fine frase ch1 (GM 29): 1 note allungate, 0 accenti, 0 vibrati, 0 gonfiate CC11"},
        {"a rest of 0.29 s is no phrase end", {Programma(0, 0, 73)}, 90, 278, 0, {}, {}, 90, ""},
        {"an acoustic guitar is not treated", {Programma(0, 0, 25)}, 90, 960, 0, {}, {}, 90, ""},
        {"the first program decides: 73, later 25", {Programma(0, 0, 73), Programma(10, 0, 25)}, 90, 960, 1920,
         {{1080, 127}, {1224, 127}, {1440, 95}, {1920, 127}}, {}, 90, ""},
    };
    CartellaTest cartella;
    for (const TCasoFrase& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        const std::string origine = Frase(cartella.file("frase.mid"), caso);
        const std::string destinazione = cartella.file("uscita.mid");
        // Text left from an earlier run must not survive: a refused case has to report nothing,
        // and a written one just its own line.
        StatoRuoliMusicali.UltimoFineFrase.Accoda("earlier");
        ASSERT_EQ(FineFraseMidi(origine, destinazione, 0), caso.Fine > 0);
        const std::string rapporto = StatoRuoliMusicali.UltimoFineFrase.Prendi();
        if (caso.Fine == 0) {
            EXPECT_EQ(rapporto, "");
            EXPECT_FALSE(fs::exists(destinazione));
            continue;
        }
        if (*caso.Rapporto) {
            EXPECT_EQ(rapporto, caso.Rapporto);
        }
        const auto note = NoteCanale(destinazione, 0);
        ASSERT_GE(note.size(), 3u);
        EXPECT_EQ(note[2].Fine, caso.Fine);
        EXPECT_EQ(note[2].Velocita, caso.VelocitaUscita);
        // The gaps of 80 ticks inside the phrase are no rests, so the first two notes must keep
        // their ends.
        EXPECT_EQ(note[0].Fine, 400);
        EXPECT_EQ(note[1].Fine, 880);
        EXPECT_EQ(Controlli(destinazione, 0, 11), caso.Espressione);
        EXPECT_EQ(Controlli(destinazione, 0, 1), caso.Modulazione);
        fs::remove(destinazione);
    }
}

TEST(FineFraseMidi, ALoneNoteAfterALongRestIsNoPhraseEnd) {
    CartellaTest cartella;
    TArrayEventi t = {Programma(0, 0, 73)};
    AggiungiNota(t, 0, 400, 0, 60, 80);
    // The first note has a rest of 3600 ticks after it and the second ends the song, yet neither
    // has a neighbour close enough to form a phrase, so the pass must write nothing.
    AggiungiNota(t, 4000, 2000, 0, 62, 80);
    const std::string origine = ScriviCanzone(cartella.file("sola.mid"), {t});
    EXPECT_FALSE(FineFraseMidi(origine, cartella.file("uscita.mid"), 0));
    EXPECT_FALSE(fs::exists(cartella.file("uscita.mid")));
}

}  // namespace
