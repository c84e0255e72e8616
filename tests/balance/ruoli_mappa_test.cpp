#include "balance/ruoli_mappa.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "balance/brani_ruoli.h"
#include "analysis/stato_raddoppio.h"
#include "services/log_diagnosi.h"
#include "pipeline/intestazione_log.h"
#include "midi/stato_midi.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;
using namespace brani_ruoli;

class MappaRuoli : public ::testing::Test {
protected:
    void SetUp() override { ReimpostaStatoMappaRuoli(); }
    void TearDown() override {
        ReimpostaStatoMappaRuoli();
        ReimpostaStatoMidiCorrector();
    }
    CartellaTest cartella;
};

// One code per second (see Codice): the guide leads wherever it sings; the trumpet's short
// phrase right after the guide's first phrase ends is an answer in both seconds it plays; the
// sax's long line is accompaniment while the guide is within 3 s, a certain solo (an ensemble
// line of its own) where the guide is silent all around; bass and drums are the base, the pad
// is accompaniment.
TEST_F(MappaRuoli, ChannelRolesPerSecond) {
    const std::string nome = BranoCompleto(cartella.file("brano.mid"));
    ASSERT_TRUE(PreparaRuoli(nome, 0, true));
    const std::string b90 = "B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 B90 -";
    EXPECT_EQ(Tabella(0), "P100 P100 P100 P100 - - P100 P100 P100 P100 - - - - - - - - - - P100 P100 P100 P100 -");
    EXPECT_EQ(Tabella(1), "- - - - P90R P90R - - - - - - - - - - - - - - - - - - -");
    EXPECT_EQ(Tabella(2), "- - - - - - - - - - A85 A85 A85 P90S P90S P90S P90S A85 A85 A85 A85 - - - -");
    EXPECT_EQ(Tabella(3), b90);
    EXPECT_EQ(Tabella(4), "A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 -");
    EXPECT_EQ(Tabella(9), "B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 B100 "
                          "B100 B100 B100 B100 B100 -");
    EXPECT_EQ(Tabella(5), "- - - - - - - - - - - - - - - - - - - - - - - - -");
    // Phrases join notes across gaps of up to 0.15 s: the guide has three, the bass one.
    ASSERT_EQ(StatoMappaRuoli.FrasiRuoli[0].size(), 3u);
    EXPECT_DOUBLE_EQ(StatoMappaRuoli.FrasiRuoli[0][1].Inizio, 6.0);
    EXPECT_NEAR(StatoMappaRuoli.FrasiRuoli[0][1].Fine, 9.95, 1e-9);
    EXPECT_EQ(StatoMappaRuoli.FrasiRuoli[3].size(), 1u);
}

// Without the guide in the timing the guide cannot be answered and is never near: the answer
// becomes an embellishment and the sax line a certain solo. With the guide flag set but
// no guide channel the guide counts as never silent: no solo at all.
TEST_F(MappaRuoli, GuideFlagAndChannel) {
    const std::string nome = BranoCompleto(cartella.file("brano.mid"));
    ASSERT_TRUE(PreparaRuoli(nome, 0, false));
    EXPECT_EQ(Tabella(1), "- - - - P90E P90E - - - - - - - - - - - - - - - - - - -");
    // Its last note barely reaches second 20: a single attack, nothing certain.
    EXPECT_EQ(Tabella(2), "- - - - - - - - - - P90S P90S P90S P90S P90S P90S P90S P90S P90S P90S I0 - - - -");
    EXPECT_EQ(Tabella(0).substr(0, 20), "P100 P100 P100 P100 ");
    ASSERT_TRUE(PreparaRuoli(nome, -1, true));
    EXPECT_EQ(Tabella(2), "- - - - - - - - - - A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 A85 - - - -");
}

TEST_F(MappaRuoli, ShortSongPedalAndMixedPrograms) {
    // 0.4 s of music: two seconds, the second one silent.
    const std::string breve = ScriviCanzone(cartella.file("breve.mid"), {Parte(1, 0, {{0.0, 0.4, 60}})});
    ASSERT_TRUE(PreparaRuoli(breve, -1, false));
    EXPECT_EQ(Tabella(1), "I0 -");

    // The sustain pedal holds a released note until it goes up (value 63).
    TArrayEventi pedale = Parte(1, 0, {{0.0, 0.2, 60}});
    pedale.push_back(Controllo(Tick(0.1), 1, 64, 100));
    pedale.push_back(Controllo(Tick(2.5), 1, 64, 63));
    pedale.push_back(Controllo(Tick(3.5), 1, 7, 100));
    ASSERT_TRUE(PreparaRuoli(ScriviCanzone(cartella.file("pedale.mid"), {pedale}), -1, false));
    EXPECT_EQ(Tabella(1), "I0 I0 I0 - -");

    // Two programs sounding more than 30 ms each in one second: uncertain, yet active.
    TArrayEventi misti = Parte(3, 40, {{0.0, 0.4, 60}});
    misti.push_back(Programma(Tick(0.5), 3, 41));
    AggiungiNota(misti, Tick(0.5), Tick(1.0), 3, 62, 90);
    ASSERT_TRUE(PreparaRuoli(ScriviCanzone(cartella.file("misti.mid"), {misti}), -1, false));
    EXPECT_EQ(Tabella(3), "I0 I0 -");
    EXPECT_TRUE(StatoMappaRuoli.MappaRuoli[3][0].Attivo);
}

// Three seconds of embellishments in a row are a solo: certain where the part is an ensemble
// line (6 attacks in 1.5 s), a long candidate otherwise. Two seconds stay embellishments.
TEST_F(MappaRuoli, RunsOfEmbellishments) {
    struct TCaso {
        const char* Nome;
        std::vector<TNotaBrano> Note;
        const char* Atteso;
    };
    const TCaso casi[] = {
        {"three seconds, dense", Serie(2.05, 4.4, 0.25, 0.2, {60, 64, 62, 67, 71, 65, 69, 72, 63, 70}),
         "- - P90S P90S P90S - -"},
        {"three seconds, sparse",
         {{2.05, 0.2, 60}, {2.5, 0.2, 64}, {2.95, 0.2, 62}, {3.4, 0.2, 67}, {3.8, 0.2, 71}, {4.05, 0.2, 65}, {4.3, 0.2, 69}},
         "- - P50C P50C P50C - -"},
        {"two seconds", {{2.05, 0.2, 60}, {2.4, 0.2, 64}, {2.75, 0.2, 62}, {3.1, 0.2, 67}, {3.45, 0.2, 71}},
         "- - P90E P90E - - -"},
    };
    for (const TCaso& caso : casi) {
        SCOPED_TRACE(caso.Nome);
        TArrayEventi parte = Parte(1, 73, caso.Note);
        parte.push_back(Controllo(Tick(5.5), 1, 7, 100));
        ASSERT_TRUE(PreparaRuoli(ScriviCanzone(cartella.file(std::string(caso.Nome) + ".mid"), {parte}), -1, false));
        EXPECT_EQ(Tabella(1), caso.Atteso);
    }
}

// The doubling's question: a part that accompanies in at least 80 % of more than two seconds.
TEST_F(MappaRuoli, DoublingAndWindQuestions) {
    const std::string nome = BranoCompleto(cartella.file("brano.mid"));
    const TArrayEventi base = Parte(3, 33, Serie(0.0, 6.0, 1.0, 0.9, {36, 43, 41}));
    TArrayEventi accordi2;
    TArrayEventi accordi3;
    for (uint8_t nota : {60, 64, 67}) {
        AggiungiNota(accordi2, 0, Tick(1.95), 4, nota, 90);
        AggiungiNota(accordi3, 0, Tick(2.95), 4, nota, 90);
    }
    const std::string due = ScriviCanzone(cartella.file("due.mid"), {base, accordi2});
    const std::string tre = ScriviCanzone(cartella.file("tre.mid"), {base, accordi3});
    StatoMidiCorrector.GuidaMutata = 0;
    EXPECT_FALSE(ConsentiRaddoppioRuolo(4)) << "no song is the role source yet";
    ImpostaSorgenteRuoli(nome);
    EXPECT_TRUE(ConsentiRaddoppioRuolo(4)) << "the pad accompanies throughout";
    EXPECT_FALSE(ConsentiRaddoppioRuolo(1)) << "the trumpet leads where it answers";
    EXPECT_FALSE(ConsentiRaddoppioRuolo(3)) << "the bass is base, not accompaniment";
    EXPECT_FALSE(ConsentiRaddoppioRuolo(16));
    EXPECT_FALSE(ConsentiRaddoppioRuolo(-1));
    ImpostaSorgenteRuoli(due);
    EXPECT_FALSE(ConsentiRaddoppioRuolo(4)) << Tabella(4);
    ImpostaSorgenteRuoli(tre);
    EXPECT_TRUE(ConsentiRaddoppioRuolo(4)) << Tabella(4);

    ImpostaSorgenteRuoli(nome);
    const struct {
        int32_t Canale;
        double Secondi;
        bool Atteso;
    } domande[] = {{0, 1.5, true},   {1, 4.5, true},   {1, 5.99, true}, {2, 13.2, true}, {2, 11.0, false},
                   {4, 2.0, false},  {0, 4.5, false},  {0, 24.5, false}, {0, 100.0, false}, {0, -3.0, false},
                   {16, 1.5, false}, {-1, 1.5, false}};
    for (const auto& d : domande) {
        EXPECT_EQ(ConsentiIntenzioneRuolo(d.Canale, d.Secondi), d.Atteso) << d.Canale << " at " << d.Secondi;
    }
}

// A cached map survives a request with the same song, age, guide channel and flag (a mark
// made in it stays); any of the four changing rebuilds it.
TEST_F(MappaRuoli, RebuiltOnlyOnTheListedChanges) {
    const std::string nome = BranoCompleto(cartella.file("brano.mid"));
    const std::string altro = BranoCompleto(cartella.file("altro.mid"));
    const auto segna = [] { StatoMappaRuoli.MappaRuoli[0][0].Confidenza = 0.123; };
    const auto segnata = [] { return StatoMappaRuoli.MappaRuoli[0][0].Confidenza == 0.123; };
    ASSERT_TRUE(PreparaRuoli(nome, 0, true));
    segna();
    ASSERT_TRUE(PreparaRuoli(nome, 0, true));
    EXPECT_TRUE(segnata()) << "same request";
    ASSERT_TRUE(PreparaRuoli((fs::path(nome).parent_path() / "." / "brano.mid").string(), 0, true));
    EXPECT_TRUE(segnata()) << "the same file by another spelling";

    ASSERT_TRUE(PreparaRuoli(nome, 1, true));
    EXPECT_FALSE(segnata()) << "guide channel";
    segna();
    ASSERT_TRUE(PreparaRuoli(nome, 1, false));
    EXPECT_FALSE(segnata()) << "guide flag";
    segna();
    ASSERT_TRUE(PreparaRuoli(altro, 1, false));
    EXPECT_FALSE(segnata()) << "song file";
    segna();
    fs::last_write_time(altro, fs::last_write_time(altro) + std::chrono::milliseconds(1));
    ASSERT_TRUE(PreparaRuoli(altro, 1, false));
    EXPECT_FALSE(segnata()) << "file age";

    // A missing file answers false and leaves the map; an unreadable one empties it.
    segna();
    EXPECT_FALSE(PreparaRuoli(cartella.file("manca.mid"), 1, false));
    EXPECT_FALSE(PreparaRuoli("", 1, false));
    EXPECT_TRUE(segnata());
    ScriviFile(cartella.file("rotto.mid"), {'R', 'I', 'F', 'F'});
    EXPECT_FALSE(PreparaRuoli(cartella.file("rotto.mid"), 1, false));
    for (const TRuoliCanale& canale : StatoMappaRuoli.MappaRuoli) EXPECT_TRUE(canale.empty());
    ASSERT_TRUE(PreparaRuoli(altro, 1, false)) << "no key is kept after the failure";
    EXPECT_FALSE(StatoMappaRuoli.MappaRuoli[0].empty());

    // Another role source empties the map and forgets the key; the same one keeps it.
    segna();
    ImpostaSorgenteRuoli(altro);
    EXPECT_TRUE(segnata());
    ImpostaSorgenteRuoli(nome);
    EXPECT_TRUE(StatoMappaRuoli.MappaRuoli[0].empty());
    EXPECT_EQ(StatoMappaRuoli.SorgenteRuoli, fs::absolute(nome).lexically_normal().string());
}

// Opening a song's diagnostic log points the role map at the song and hands the role map's
// answer to the wind phrasing; the first role source also answers the doubling.
TEST_F(MappaRuoli, LogOpenerAndDoublingAskTheMap) {
    const std::string nome = BranoCompleto(cartella.file("brano.mid"));
    ReimpostaStatoRaddoppio();
    ApriLogDiagnosiBrano(nome);
    EXPECT_EQ(StatoMappaRuoli.SorgenteRuoli, fs::absolute(nome).lexically_normal().string());
    EXPECT_EQ(StatoMidiCorrector.HookIntenzioneFiati, &ConsentiIntenzioneRuolo);
    EXPECT_EQ(StatoRaddoppio.HookConsentiRaddoppio, &ConsentiRaddoppioRuolo);
    StatoMidiCorrector.GuidaMutata = 0;
    EXPECT_TRUE(StatoMidiCorrector.HookIntenzioneFiati(1, 4.2));
    EXPECT_TRUE(StatoRaddoppio.HookConsentiRaddoppio(4));
    ReimpostaStatoRaddoppio();
}

}  // namespace
