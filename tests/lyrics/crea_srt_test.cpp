#include <gtest/gtest.h>

#include <filesystem>

#include "services/lingua.h"
#include "lyrics/crea_srt.h"
#include "lyrics/file_srt_lettura.h"
#include "lyrics/stato_testi_srt.h"
#include "support/file_temp.h"
#include "testi_prova.h"

namespace {

using testi_prova::BloccoMLive;
using testi_prova::Cc;
using testi_prova::LeggiTesto;
using testi_prova::Lyric;
using testi_prova::TestoMeta;

constexpr uint16_t kUnMs = 500;  // division at which a tick lasts 1 ms at the default tempo

class CreaSrt : public ::testing::Test {
protected:
    void SetUp() override { AzzeraStatoLyricsSrt(); }
    void TearDown() override {
        SetLanguage(langIT);
        AzzeraStatoLyricsSrt();
    }

    struct TEsito {
        bool Riuscito = false;
        int32_t Righe = -1;
        std::string Messaggio = "non toccato";
    };

    TEsito Crea(const std::vector<TArrayEventi>& tracce, int32_t guida = -1, uint16_t divisione = kUnMs) {
        testi_prova::ScriviMidi(midi_, divisione, tracce);
        return CreaDa(midi_, guida);
    }
    TEsito CreaDa(const std::string& midi, int32_t guida = -1) {
        TEsito e;
        e.Riuscito = CreaSrtDaMidi(midi, srt_, e.Righe, &e.Messaggio, guida);
        return e;
    }
    std::string Srt() const { return LeggiTesto(srt_); }
    std::string Parole() const { return LeggiTesto(cartella_.file("brano.parole")); }
    std::string Log() const { return LeggiTesto(cartella_.file("brano.sync_melodia.txt")); }
    bool Esiste(const std::string& nome) const { return std::filesystem::exists(cartella_.file(nome)); }

    CartellaTest cartella_;
    std::string midi_ = cartella_.file("brano.mid");
    std::string srt_ = cartella_.file("brano.srt");
};

const char* const kNessunTesto =
    "Il MIDI non contiene testi cantati utilizzabili. Per il video karaoke crea l\xE2\x80\x99SRT con Sincronizza testo.";

TEST_F(CreaSrt, LyricConSegniProprEFileAccanto) {
    const TEsito e = Crea({{Lyric(1500, "\\Hel"), Lyric(1800, "lo "), Lyric(2100, "world"), Lyric(4000, "/Se"),
                            Lyric(4300, "cond\r"), TestoMeta(4500, "not a lyric"), Lyric(9000, "Third")},
                           {Lyric(9000, "Third"), Nota(100, 0, 60, 90)}});
    ASSERT_TRUE(e.Riuscito) << e.Messaggio;
    EXPECT_EQ(e.Righe, 3);
    EXPECT_EQ(e.Messaggio, "");
    EXPECT_EQ(Srt(),
              "1\n00:00:00,500 --> 00:00:04,000\nHello world\n\n"
              "2\n00:00:03,000 --> 00:00:09,000\nSecond\n\n"
              "3\n00:00:08,000 --> 00:00:13,000\nThird\n\n");
    EXPECT_EQ(Parole(), "R\t1500\tHel\t1800\tlo \t2100\tworld\nR\t4000\tSe\t4300\tcond\nR\t9000\tThird\n");
    EXPECT_EQ(Log(), "Guida assente: tempi originali conservati.\nRiga 3: 9000 -> 9000 ms (ritardo 0 ms)\n");
}

TEST_F(CreaSrt, TestiKarConIntestazioniTitoloEArtista) {
    const TEsito e = Crea({{TestoMeta(0, "@KMIDI KARAOKE FILE"), TestoMeta(0, "@V0100"), TestoMeta(0, "@TIgnored")},
                           {TestoMeta(0, "@LENGL"), TestoMeta(0, "/\"MY SONG\""), TestoMeta(200, "/(The Band)"),
                            TestoMeta(2000, "\\Hel"), TestoMeta(2250, "lo "), TestoMeta(2500, "AC/DC "),
                            TestoMeta(2750, "fans"), TestoMeta(5000, "/Sing"), TestoMeta(5400, " along")}});
    ASSERT_TRUE(e.Riuscito) << e.Messaggio;
    EXPECT_EQ(Srt(),
              "1\n00:00:01,000 --> 00:00:05,000\nHello AC/DC fans\n\n"
              "2\n00:00:04,000 --> 00:00:09,400\nSing along\n\n");
    EXPECT_EQ(StatoLyricsSrt().UltimoTitoloMidi, "My Song");
    EXPECT_EQ(StatoLyricsSrt().UltimoArtistaMidi, "The Band");
    ScriviIntro(cartella_.file("brano.mp3"));
    EXPECT_EQ(LeggiTesto(cartella_.file("brano.intro.txt")), "My Song\nThe Band\n");
}

// A song whose singing starts at once, as KAR text lines and as phrases, keeps its first lines
// in the subtitles (the panel of synced lyrics and the karaoke video read them from there).
TEST_F(CreaSrt, CantoDalPrimoMillisecondoTieneLePrimeRighe) {
    const struct {
        const char* nome;
        TArrayEventi eventi;
        const char* inizio;
    } casi[] = {
        {"KAR lines",
         {TestoMeta(0, "@KMIDI KARAOKE FILE"), TestoMeta(1, "\\Hey "), TestoMeta(200, "you"), TestoMeta(450, "/out "),
          TestoMeta(650, "there"), TestoMeta(900, "/in the "), TestoMeta(1100, "cold"), TestoMeta(1400, "/get"),
          TestoMeta(1600, "ting lonely")},
         "1\n00:00:00,000 --> 00:00:00,450\nHey you\n\n2\n00:00:00,001 --> 00:00:00,900\nout there\n\n"},
        {"phrases",
         {Lyric(1, "Hey you"), Lyric(418, "out there"), Lyric(835, "in the cold"), Lyric(1251, "getting lonely"),
          Lyric(1668, "getting old"), Lyric(2085, "can you feel me")},
         "1\n00:00:00,000 --> 00:00:00,418\nHey you\n\n2\n00:00:00,001 --> 00:00:00,835\nout there\n\n"},
    };
    for (const auto& c : casi) {
        SCOPED_TRACE(c.nome);
        const TEsito e = Crea({c.eventi});
        ASSERT_TRUE(e.Riuscito) << e.Messaggio;
        EXPECT_EQ(Srt().substr(0, std::string(c.inizio).size()), c.inizio);
    }
}

TEST_F(CreaSrt, FrasiSenzaGuidaSpalmatePerParola) {
    const TEsito e = Crea({{Lyric(0, "Hello there"), Lyric(1000, "my friend"), Lyric(3000, "how are"),
                            Lyric(5000, "you today")}},
                          -1, 480);
    ASSERT_TRUE(e.Riuscito) << e.Messaggio;
    // 850 ticks for the first phrase, its second word 425 ticks in (443 ms at 480 per quarter).
    EXPECT_EQ(Parole(),
              "R\t0\tHello \t443\tthere \n"
              "R\t1042\tmy \t1573\tfriend \n"
              "R\t3125\thow \t4010\tare \n"
              "R\t5208\tyou \t5888\ttoday \n");
}

TEST_F(CreaSrt, FrasiAgganciateAllaGuida) {
    const TArrayEventi testo = {Lyric(1000, "Hello there"), Lyric(5000, "my friend"), Lyric(9000, "how are"),
                                Lyric(13000, "you today")};
    const TArrayEventi guida = {Nota(1400, 2, 60, 90), Nota(5050, 2, 62, 90), Nota(5100, 2, 62, 0),
                                Nota(12500, 2, 64, 90), Nota(6000, 3, 40, 90)};
    TEsito e = Crea({testo, guida}, 2);
    ASSERT_TRUE(e.Riuscito) << e.Messaggio;
    EXPECT_EQ(Log(),
              "Guida MIDI (1..16): 3\n"
              "Riga 1: 1000 -> 1400 ms (ritardo 400 ms)\n"
              "Riga 2: 5000 -> 5000 ms (ritardo 0 ms)\n"
              "Riga 3: 9000 -> 9000 ms (ritardo 0 ms)\n"
              "Riga 4: 13000 -> 13000 ms (ritardo 0 ms)\n");
    EXPECT_EQ(Srt(),
              "1\n00:00:00,400 --> 00:00:05,000\nHello there\n\n"
              "2\n00:00:04,000 --> 00:00:09,000\nmy friend\n\n"
              "3\n00:00:08,000 --> 00:00:13,000\nhow are\n\n"
              "4\n00:00:12,000 --> 00:00:17,000\nyou today\n\n");
    EXPECT_EQ(Parole(), "R\t1400\tHello there\nR\t5000\tmy friend\nR\t9000\thow are\nR\t13000\tyou today\n");

    // The drum channel is no guide: the phrases are spread over their words and none is moved.
    e = Crea({testo, guida}, 9);
    ASSERT_TRUE(e.Riuscito);
    EXPECT_EQ(Log(), "Guida assente: tempi originali conservati.\n");
    EXPECT_EQ(Parole().substr(0, 27), "R\t1000\tHello \t2500\tthere \nR");
}

TEST_F(CreaSrt, TestiWindows1252EUtf8) {
    const TEsito e = Crea({{Lyric(0, "Perch\xE8 "), Lyric(300, "s\xC3\xAC, "), Lyric(600, "l\x92" "amore")}});
    ASSERT_TRUE(e.Riuscito) << e.Messaggio;
    EXPECT_EQ(Srt(), "1\n00:00:00,000 --> 00:00:04,600\nPerch\xC3\xA8 s\xC3\xAC, l\xE2\x80\x99" "amore\n\n");
    EXPECT_EQ(Parole(), "R\t0\tPerch\xC3\xA8 \t300\ts\xC3\xAC, \t600\tl\xE2\x80\x99" "amore\n");
}

TEST_F(CreaSrt, CambioDiTempo) {
    const TEsito e = Crea({{testi_prova::Tempo(0, 500000), testi_prova::Tempo(960, 1000000), Lyric(1440, "Late")}}, -1,
                          480);
    ASSERT_TRUE(e.Riuscito);
    EXPECT_EQ(Srt(), "1\n00:00:01,000 --> 00:00:06,000\nLate\n\n");
}

TEST_F(CreaSrt, MLiveConTitoloDaiBlocchi) {
    const TEsito e = Crea({{BloccoMLive(0, 4, "\"Summer Rain\""), BloccoMLive(0, 5, "(The Band)"),
                            BloccoMLive(0, 6, "Hello world"), BloccoMLive(0, 7, "Sing along"), Cc(1000, 98, 8),
                            BloccoMLive(1000, 8), Cc(1100, 98, 8), BloccoMLive(1100, 8), Cc(2000, 98, 8),
                            BloccoMLive(2000, 8), Cc(2000, 31, 5), Cc(2300, 31, 10), Cc(4000, 98, 8),
                            BloccoMLive(4000, 8), Cc(4000, 31, 4), Cc(4400, 31, 9)}});
    ASSERT_TRUE(e.Riuscito) << e.Messaggio;
    EXPECT_EQ(Srt(),
              "1\n00:00:01,000 --> 00:00:04,000\nHello world\n\n"
              "2\n00:00:03,000 --> 00:00:08,400\nSing along\n\n");
    EXPECT_EQ(Parole(), "R\t2000\tHello \t2300\tworld\nR\t4000\tSing \t4400\talong\n");
    EXPECT_EQ(StatoLyricsSrt().UltimoTitoloMidi, "Summer Rain");
    EXPECT_EQ(StatoLyricsSrt().UltimoArtistaMidi, "The Band");
}

TEST_F(CreaSrt, FallimentiEMessaggi) {
    StatoLyricsSrt().UltimoTitoloMidi = "Earlier";
    TEsito e = Crea({{Nota(0, 0, 60, 90)}});
    EXPECT_FALSE(e.Riuscito);
    EXPECT_EQ(e.Righe, 0);
    EXPECT_EQ(e.Messaggio, kNessunTesto);

    e = Crea({{Lyric(0, "\"Title\""), Lyric(0, "/www.karaoke.example"), Lyric(100, "/(The Band)")}});
    EXPECT_FALSE(e.Riuscito);
    EXPECT_EQ(e.Messaggio, kNessunTesto);
    EXPECT_EQ(StatoLyricsSrt().UltimoTitoloMidi, "Earlier");
    EXPECT_FALSE(Esiste("brano.srt") || Esiste("brano.parole") || Esiste("brano.sync_melodia.txt"));

    ScriviFile(midi_, testi_prova::ByteDi("not a MIDI file"));
    e = CreaDa(midi_);
    EXPECT_FALSE(e.Riuscito);
    EXPECT_EQ(e.Messaggio, "Impossibile leggere il file MIDI.");
    SetLanguage(langEN);
    e = CreaDa(cartella_.file("missing.mid"));
    EXPECT_EQ(e.Messaggio, "Cannot read the MIDI file.");
    e = Crea({{Nota(0, 0, 60, 90)}});
    EXPECT_EQ(e.Messaggio,
              "The MIDI has no usable sung lyrics. Create the SRT with Synchronize lyrics to make a karaoke video.");

    int32_t righe = 7;
    EXPECT_FALSE(CreaSrtDaMidi(midi_, srt_, righe));  // without a message
    EXPECT_EQ(righe, 0);
}

TEST_F(CreaSrt, SalvataggioFallito) {
    std::filesystem::create_directory(srt_);
    testi_prova::ScriviMidi(midi_, kUnMs, {{Lyric(2000, "Hello")}});
    TEsito e = CreaDa(midi_);
    EXPECT_FALSE(e.Riuscito);
    EXPECT_EQ(e.Righe, 0);
    EXPECT_EQ(e.Messaggio.rfind("Impossibile salvare l\xE2\x80\x99SRT: ", 0), 0u) << e.Messaggio;
    EXPECT_GT(e.Messaggio.size(), std::string("Impossibile salvare l\xE2\x80\x99SRT: ").size());
    EXPECT_TRUE(Esiste("brano.sync_melodia.txt"));
    EXPECT_FALSE(Esiste("brano.parole"));
    SetLanguage(langEN);
    e = CreaDa(midi_);
    EXPECT_EQ(e.Messaggio.rfind("Cannot save SRT: ", 0), 0u) << e.Messaggio;
}

TEST_F(CreaSrt, FileDiProvaConLyricDelPacchettoMidifile) {
    const std::string fixture = std::string(TOBRISA_TESTDATA) + "/midifile/sounds/MIDIOkFormat1-lyrics.mid";
    if (!std::filesystem::exists(fixture)) GTEST_SKIP() << "test data not fetched: " << fixture;
    // Lyric events He, llo, \Ka, ra, o, ke at 96 ticks per quarter, beside a Text event.
    const TEsito e = CreaDa(fixture);
    ASSERT_TRUE(e.Riuscito) << e.Messaggio;
    EXPECT_EQ(Srt(),
              "1\n00:00:00,000 --> 00:00:01,161\nHello\n\n"
              "2\n00:00:00,161 --> 00:00:06,161\nKaraoke\n\n");
    EXPECT_EQ(Parole(), "R\t0\tHe\t667\tllo\nR\t1161\tKa\t1495\tra\t1828\to\t2161\tke\n");
}

}  // namespace
