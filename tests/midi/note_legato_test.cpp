#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/note_legato.h"
#include "support/corsa_correttore.h"
#include "support/midi_builder.h"
#include "support/note_traccia.h"

namespace {

using namespace note_traccia;
using corsa_correttore::Corsa;
using corsa_correttore::Programma;

struct TSuonata {
    int64_t Inizio, Fine;
    uint8_t Nota;
};

struct TCasoLunghezza {
    const char* Nome;
    uint8_t Programma;
    std::vector<TSuonata> Note;
    std::vector<TNotaSuonata> Attese;
};

// Division 480, so one unit is one tick.
TArrayEventi Corretta(uint8_t programma, const std::vector<TSuonata>& note, const std::string& gruppi = "FAVMBCPRG") {
    std::vector<TEventoMidi> eventi{Programma(0, programma)};
    for (const TSuonata& n : note) Suona(eventi, n.Inizio, n.Fine, 0, n.Nota);
    TCorsaCorrettore corsa = Corsa({eventi}, gruppi);
    CorreggiLunghezzeNote(corsa, corsa.Tracce[0]);
    return corsa.Tracce[0];
}

class Lunghezze : public testing::TestWithParam<TCasoLunghezza> {};

TEST_P(Lunghezze, FineDiOgniNota) {
    const TCasoLunghezza& c = GetParam();
    EXPECT_EQ(NoteSuonate(Corretta(c.Programma, c.Note), 0), c.Attese);
}

INSTANTIATE_TEST_SUITE_P(
    PerFamiglia, Lunghezze,
    testing::Values(
        // Strings (SogliaLegato 60): a gap of 30 is closed to T(3) before the next note, 80 is not.
        TCasoLunghezza{"ArchiGapBreve", 48, {{0, 100, 60}, {130, 300, 62}}, {{0, 127, 60, 100}, {130, 300, 62, 100}}},
        TCasoLunghezza{"ArchiGapLungo", 48, {{0, 100, 60}, {180, 300, 62}}, {{0, 100, 60, 100}, {180, 300, 62, 100}}},
        TCasoLunghezza{"ArchiSovrapposti", 48, {{0, 200, 60}, {150, 300, 62}}, {{0, 200, 60, 100}, {150, 300, 62, 100}}},
        // Winds: 40 units then a long rest become 80; a gap of 50 joins the next note (same pitch,
        // so no overlap is added; the close note-on takes 80 % of the louder velocity).
        TCasoLunghezza{"FiatoAllungato", 81, {{0, 40, 60}}, {{0, 80, 60, 100}}},
        TCasoLunghezza{"FiatoUnito", 81, {{0, 40, 60}, {90, 400, 60}}, {{0, 87, 60, 100}, {90, 400, 60, 80}}},
        TCasoLunghezza{"FiatoVersoLaNota", 81, {{0, 40, 60}, {200, 400, 64}}, {{0, 80, 60, 100}, {200, 400, 64, 100}}},
        // Guitars (DurataMinima 30): 10 units grow to 30, or to T(10) before a note 35 after the
        // start; a gap of T(10) leaves the note alone.
        TCasoLunghezza{"ChitarraAllungata", 25, {{0, 10, 60}, {300, 320, 64}}, {{0, 30, 60, 100}, {300, 330, 64, 100}}},
        TCasoLunghezza{"ChitarraFinoAllaNota", 25, {{0, 10, 60}, {35, 80, 64}}, {{0, 25, 60, 100}, {35, 80, 64, 100}}},
        TCasoLunghezza{"ChitarraGapMinimo", 25, {{0, 10, 60}, {20, 80, 64}}, {{0, 10, 60, 100}, {20, 80, 64, 100}}},
        // Pads (CodaRilascio 40): the release tail, cut T(10) before the next note.
        TCasoLunghezza{"PadCoda", 90, {{0, 100, 60}}, {{0, 140, 60, 100}}},
        TCasoLunghezza{"PadFinoAllaNota", 90, {{0, 100, 60}, {120, 300, 62}}, {{0, 110, 60, 100}, {120, 340, 62, 100}}},
        // Clean guitar let-ring: a long note rings 360 more, but stops T(10) before a later
        // note of its pitch; a note 100 after its end keeps it as it is.
        TCasoLunghezza{"ChitarraRisuona", 24, {{0, 480, 60}}, {{0, 840, 60, 100}}},
        TCasoLunghezza{"ChitarraRisuonaFinoStessaNota", 24, {{0, 480, 60}, {800, 900, 60}},
                       {{0, 790, 60, 100}, {800, 900, 60, 100}}},
        TCasoLunghezza{"ChitarraNotaVicina", 24, {{0, 480, 60}, {580, 600, 64}}, {{0, 480, 60, 100}, {580, 610, 64, 100}}},
        TCasoLunghezza{"ChitarraAccordoRisuona", 24, {{0, 480, 60}, {10, 480, 64}},
                       {{0, 840, 60, 100}, {10, 840, 64, 100}}},
        // Overdriven guitar: a chord keeps its overlaps, a melody note is cut at the next note.
        TCasoLunghezza{"DistortaAccordo", 30, {{0, 300, 60}, {20, 300, 64}}, {{0, 300, 60, 100}, {20, 300, 64, 100}}},
        TCasoLunghezza{"DistortaMelodia", 30, {{0, 200, 60}, {100, 300, 64}}, {{0, 100, 60, 100}, {100, 300, 64, 100}}},
        // Other programs have no profile.
        TCasoLunghezza{"Pianoforte", 0, {{0, 10, 60}}, {{0, 10, 60, 100}}}),
    [](const testing::TestParamInfo<TCasoLunghezza>& p) { return std::string(p.param.Nome); });

TEST(Lunghezze, LetteraSpentaNienteProfilo) {
    EXPECT_EQ(NoteSuonate(Corretta(25, {{0, 10, 60}}, "FAVMBPRG"), 0), (std::vector<TNotaSuonata>{{0, 10, 60, 100}}));
    EXPECT_EQ(NoteSuonate(Corretta(90, {{0, 100, 60}}, ""), 0), (std::vector<TNotaSuonata>{{0, 100, 60, 100}}));
}

TEST(Lunghezze, NotaOffSpostataPrimaDellaNotaSeguente) {
    const TArrayEventi t = Corretta(30, {{0, 200, 60}, {100, 300, 64}});
    std::vector<std::string> a100;
    for (const TEventoMidi& e : t)
        if (e.Tick == 100) a100.push_back(Descrivi(e));
    EXPECT_EQ(a100, (std::vector<std::string>{"100:80.0.3C.00", "100:90.0.40.64"}));
}

TEST(Lunghezze, CoppieDellaNotaPiuRecente) {
    // A second note-on of an open pitch replaces the first, which then has no pair.
    const TArrayEventi t = Traccia({Evento(0, 0x90, 0, 60, 90), Evento(10, 0x90, 0, 60, 91), Evento(20, 0x90, 0, 60, 0),
                                    Evento(30, 0x80, 0, 60, 0)});
    const TCoppieNote c = CoppieNoteCanale(t, 0);
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(c[0].On, 1u);
    EXPECT_EQ(c[0].Off, 2u);
}

TEST(UnitaTick, DivisioneETroncamento) {
    EXPECT_EQ(TickDaUnita(40, 480), 40);
    EXPECT_EQ(TickDaUnita(40, 96), 8);
    EXPECT_EQ(TickDaUnita(3, 96), 1);  // 0.6 becomes 1
    EXPECT_EQ(TickDaUnita(0, 96), 0);
    EXPECT_EQ(TickDaUnita(7, 960), 14);
}

// ---- Wind glides --------------------------------------------------------------------

TArrayEventi Flauto(const std::vector<TEventoMidi>& extra, const std::vector<TSuonata>& note) {
    std::vector<TEventoMidi> eventi{Programma(0, 73)};
    eventi.insert(eventi.end(), extra.begin(), extra.end());
    for (const TSuonata& n : note) Suona(eventi, n.Inizio, n.Fine, 0, n.Nota);
    TCorsaCorrettore corsa = Corsa({eventi});
    CorreggiLunghezzeNote(corsa, corsa.Tracce[0]);
    return corsa.Tracce[0];
}

TEST(Glissati, DueNoteAscendentiUnaNotaConGlissato) {
    const TArrayEventi t = Flauto({}, {{0, 40, 60}, {40, 1000, 61}});
    EXPECT_EQ(NoteSuonate(t, 0), (std::vector<TNotaSuonata>{{0, 1000, 61, 100}}));
    // Eight steps from -4096 up to the base and the base where the second note began; the
    // first note's events are left as bends of the first step's value.
    EXPECT_EQ(BendCanale(t, 0), (std::vector<TBendLetto>{{0, -4096},
                                                         {0, -4096},
                                                         {0, -4096},
                                                         {5, -3584},
                                                         {10, -3072},
                                                         {15, -2560},
                                                         {20, -2048},
                                                         {25, -1536},
                                                         {30, -1024},
                                                         {35, -512},
                                                         {40, 0}}));
}

TEST(Glissati, TreNoteDiscendentiLaPiuBassaDalPrimoAttacco) {
    const TArrayEventi t = Flauto({BendDi(0, 0, 50)}, {{10, 50, 62}, {50, 90, 61}, {90, 1000, 60}});
    // The last note keeps the velocity of the legato rule (80 % of the louder neighbour); the
    // upper notes leave bends of the base value behind.
    EXPECT_EQ(NoteSuonate(t, 0), (std::vector<TNotaSuonata>{{10, 1000, 60, 80}}));
    EXPECT_EQ(BendCanale(t, 0), (std::vector<TBendLetto>{{0, 50}, {10, 50}, {10, 50}, {50, 50}, {50, 50}}));
}

TEST(Glissati, BaseDalBendPrecedente) {
    const TArrayEventi t = Flauto({BendDi(0, 0, 100)}, {{10, 50, 60}, {50, 1000, 61}});
    const std::vector<TBendLetto> b = BendCanale(t, 0);
    ASSERT_FALSE(b.empty());
    EXPECT_EQ(b.back(), (TBendLetto{50, 100}));
    EXPECT_EQ(b[1], (TBendLetto{10, -4096 + 100}));
}

struct TCasoNonGlissato {
    const char* Nome;
    std::vector<TEventoMidi> Extra;
    std::vector<TSuonata> Note;
};

class NonGlissati : public testing::TestWithParam<TCasoNonGlissato> {};

TEST_P(NonGlissati, NoteRestanoNote) {
    const TCasoNonGlissato& c = GetParam();
    const TArrayEventi t = Flauto(c.Extra, c.Note);
    EXPECT_EQ(NoteSuonate(t, 0).size(), c.Note.size());
    EXPECT_EQ(BendCanale(t, 0).size(), c.Extra.size());
}

INSTANTIATE_TEST_SUITE_P(
    Corse, NonGlissati,
    testing::Values(TCasoNonGlissato{"BendDentro", {BendDi(20, 0, 300)}, {{0, 40, 60}, {40, 1000, 61}}},
                    TCasoNonGlissato{"UltimaCorta", {}, {{0, 40, 60}, {40, 90, 61}, {100, 1000, 61}}},
                    TCasoNonGlissato{"TrePassi", {}, {{0, 40, 60}, {40, 80, 61}, {80, 120, 62}, {120, 1000, 63}}},
                    TCasoNonGlissato{"TroppoDistanti", {}, {{0, 40, 60}, {61, 1000, 61}}},
                    TCasoNonGlissato{"Tono", {}, {{0, 40, 60}, {40, 1000, 62}}}),
    [](const testing::TestParamInfo<TCasoNonGlissato>& p) { return std::string(p.param.Nome); });

TEST(Glissati, SoloFiatiFinoA79) {
    // Synth leads (80-87) keep the velocity rule but never glide.
    std::vector<TEventoMidi> eventi{Programma(0, 81)};
    Suona(eventi, 0, 40, 0, 60);
    Suona(eventi, 40, 1000, 0, 61);
    TCorsaCorrettore corsa = Corsa({eventi});
    CorreggiLunghezzeNote(corsa, corsa.Tracce[0]);
    EXPECT_EQ(NoteSuonate(corsa.Tracce[0], 0),
              (std::vector<TNotaSuonata>{{0, 52, 60, 100}, {40, 1000, 61, 80}}));
}

}  // namespace
