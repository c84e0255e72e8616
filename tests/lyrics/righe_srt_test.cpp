#include <gtest/gtest.h>

#include "lyrics/costruisci_righe.h"
#include "lyrics/cue_midi.h"
#include "lyrics/filtri_righe.h"
#include "lyrics/tempi_testi.h"
#include "testi_prova.h"

namespace {

TRiga Riga(int64_t inizio, int64_t fine, const std::string& testo) {
    return {inizio, fine, testo, {{inizio, testo}}};
}

TEST(TickInMs, MappaDeiTempi) {
    using testi_prova::Tempo;
    TArrayEventi eventi = {Tempo(0, 0), Tempo(960, 1000000), Meta(1000, 0x51, {0x01, 0x02})};
    const TMappaTempiTesti mappa = MappaTempiTesti(eventi, 480);
    ASSERT_EQ(mappa.Tempi.Tick.size(), 2u);
    EXPECT_EQ(mappa.Tempi.Microsecondi[0], 500000);
    EXPECT_EQ(TickInMs(mappa, 960), 1000);
    EXPECT_EQ(TickInMs(mappa, 1440), 2000);
    EXPECT_EQ(TickInMs(mappa, 12), 12);  // 12.5 ms: ties to even
    EXPECT_EQ(TickInMs(mappa, 36), 38);  // 37.5 ms
}

TEST(CueDaRighe, TempiDiComparsaEFine) {
    // Lines sung at 10,000 and 12,000 ms; a line whose last piece is 20 s before the next.
    EXPECT_EQ(TestoSrt(CueDaRighe({Riga(10000, 10500, "Uno"), Riga(12000, 12800, "Due"), Riga(40000, 40000, "Tre")})),
              "1\n00:00:09,000 --> 00:00:12,000\nUno\n\n"
              "2\n00:00:11,000 --> 00:00:18,800\nDue\n\n"
              "3\n00:00:39,000 --> 00:00:44,000\nTre\n\n");
    // The first line at 300 ms shows from 0; lines sung together get their minimum lengths.
    EXPECT_EQ(TestoSrt(CueDaRighe({Riga(300, 300, "A"), Riga(3000, 3000, "B"), Riga(3000, 3000, "C"),
                                   Riga(3000, 3000, "D")})),
              "1\n00:00:00,000 --> 00:00:03,000\nA\n\n"
              "2\n00:00:02,000 --> 00:00:03,000\nB\n\n"
              "3\n00:00:03,000 --> 00:00:03,500\nC\n\n"
              "4\n00:00:03,000 --> 00:00:07,000\nD\n\n");
    EXPECT_TRUE(CueDaRighe({}).empty());
}

TEST(CostruisciRighe, PezziSegniEFineRiga) {
    TMappaTempiTesti mappa;
    mappa.Divisione = 500;  // one tick = 1 ms
    const TSillabeMLive sillabe = {{0, "\\Hel"},    {100, "lo "},  {200, "  "},         {300, "big  \tworld\r"},
                                   {400, "  "},     {500, "Se"},   {600, "cond/half"},  {700, "/"},
                                   {800, "\nThird"}, {900, "\xE8"}, {1000, "\r\n\r\n"}, {1100, "/   "}};
    const TRighe righe = CostruisciRighe(sillabe, mappa);
    ASSERT_EQ(righe.size(), 3u);
    EXPECT_EQ(righe[0].Testo, "Hello big \tworld");
    EXPECT_EQ(righe[0].Inizio, 0);
    EXPECT_EQ(righe[0].Fine, 300);
    ASSERT_EQ(righe[0].Pezzi.size(), 3u);
    EXPECT_EQ(righe[0].Pezzi[1].Testo, "lo   ");  // the blank-only syllable joins the piece before it
    EXPECT_EQ(righe[0].Pezzi[2].Testo, "big  \tworld");
    EXPECT_EQ(righe[1].Testo, "Second/half");  // a "/" inside a syllable stays
    EXPECT_EQ(righe[1].Inizio, 500);
    EXPECT_EQ(righe[2].Testo, "Third\xC3\xA8");
    EXPECT_EQ(righe[2].Pezzi.size(), 2u);
    EXPECT_EQ(righe[2].Fine, 900);
}

TEST(FiltroRighe, RigheInizialiTitoloEArtista) {
    TRighe righe = {Riga(0, 0, "\"MY SONG\""), Riga(500, 500, "(The Band)"), Riga(4000, 4000, "Hello")};
    std::string titolo, artista;
    ASSERT_TRUE(FiltraRigheIniziali(righe, titolo, artista));
    ASSERT_EQ(righe.size(), 1u);
    EXPECT_EQ(righe[0].Testo, "Hello");
    EXPECT_EQ(titolo, "My Song");
    EXPECT_EQ(artista, "The Band");

    // A single early line stays unless it is junk; junk goes wherever it starts the song.
    righe = {Riga(0, 0, "Hello"), Riga(2000, 2000, "world")};
    titolo = artista = "";
    ASSERT_TRUE(FiltraRigheIniziali(righe, titolo, artista));
    EXPECT_EQ(righe.size(), 2u);
    righe = {Riga(0, 0, "(Label (c))"), Riga(5000, 5000, "www.karaoke.example"), Riga(6000, 6000, "\"Late\""),
             Riga(7000, 7000, "http://x")};
    ASSERT_TRUE(FiltraRigheIniziali(righe, titolo, artista));
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[0].Testo, "\"Late\"");
    EXPECT_EQ(artista, "");  // a junk line is never the artist

    // The M-Live title is kept; a title already in mixed case is left alone.
    righe = {Riga(0, 0, "\"Other\""), Riga(10, 10, "(Someone)"), Riga(20, 20, "x"), Riga(3000, 3000, "Sung")};
    titolo = "Summer RAIN";
    artista = "";
    ASSERT_TRUE(FiltraRigheIniziali(righe, titolo, artista));
    EXPECT_EQ(titolo, "Summer RAIN");
    EXPECT_EQ(artista, "Someone");

    righe = {Riga(0, 0, "a"), Riga(10, 10, "b")};
    EXPECT_FALSE(FiltraRigheIniziali(righe, titolo, artista));
    EXPECT_EQ(righe.size(), 2u);
}

// Which leading lines go: a title block goes whole, a song sung from its first millisecond
// keeps its lines, and a marked title before such a song goes alone.
TEST(FiltroRighe, RigheInizialiSoloQuandoSiLeggonoComeTitoli) {
    const struct {
        const char* nome;
        TRighe righe;
        std::vector<std::string> tenute;
        const char* titolo;
        const char* artista;
    } casi[] = {
        {"sung at once, quick lines",
         {Riga(1, 300, "Hey you"), Riga(418, 800, "out there"), Riga(835, 1150, "in the cold"),
          Riga(1251, 1500, "getting lonely")},
         {"Hey you", "out there", "in the cold", "getting lonely"}, "", ""},
        {"titles, then a pause", {Riga(0, 0, "My Song"), Riga(500, 500, "The Band"), Riga(4000, 4200, "Hello")},
         {"Hello"}, "", ""},
        {"pause of exactly two seconds", {Riga(0, 0, "A"), Riga(600, 600, "B"), Riga(2600, 2600, "C")}, {"C"}, "", ""},
        {"pause just under two seconds",
         {Riga(0, 0, "A"), Riga(600, 600, "B"), Riga(2599, 2599, "C")},
         {"A", "B", "C"}, "", ""},
        {"the pause counts from the last sung piece",
         {Riga(0, 0, "A"), Riga(600, 1900, "B"), Riga(3000, 3000, "C")},
         {"A", "B", "C"}, "", ""},
        {"marked title, then singing at once",
         {Riga(0, 0, "\"MY SONG\""), Riga(300, 500, "Hello world"), Riga(700, 900, "sing along"),
          Riga(1200, 1300, "again")},
         {"Hello world", "sing along", "again"}, "My Song", ""},
        {"marked title and artist, then singing at once",
         {Riga(0, 0, " \"Song\" "), Riga(10, 10, "(The Band)"), Riga(400, 600, "Hello"), Riga(900, 1000, "world"),
          Riga(1300, 1300, "x")},
         {"Hello", "world", "x"}, "Song", "The Band"},
        {"a web address, then singing at once",
         {Riga(0, 0, "www.karaoke.example"), Riga(1, 200, "Hello"), Riga(500, 700, "world"), Riga(1500, 1500, "again")},
         {"Hello", "world", "again"}, "", ""},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        TRighe righe = c.righe;
        std::string titolo, artista;
        ASSERT_TRUE(FiltraRigheIniziali(righe, titolo, artista));
        std::vector<std::string> tenute;
        for (const TRiga& r : righe) tenute.push_back(r.Testo);
        EXPECT_EQ(tenute, c.tenute);
        EXPECT_EQ(titolo, c.titolo);
        EXPECT_EQ(artista, c.artista);
    }
}

}  // namespace
