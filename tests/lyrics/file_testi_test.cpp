#include <gtest/gtest.h>

#include <filesystem>

#include "lyrics/file_intro.h"
#include "lyrics/file_lrc.h"
#include "lyrics/file_parole.h"
#include "lyrics/file_srt.h"
#include "lyrics/file_srt_lettura.h"
#include "lyrics/testo_base.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "testi_prova.h"

namespace {

using testi_prova::LeggiTesto;

TEST(FileSrt, ScritturaEsatta) {
    const std::vector<TCueMs> cue = {{-5, 1500, "Primo"}, {3599999, 3600000, "Ora"}, {360000000, 360061001, "Cento ore"}};
    EXPECT_EQ(TestoSrt(cue),
              "1\n00:00:00,000 --> 00:00:01,500\nPrimo\n\n"
              "2\n00:59:59,999 --> 01:00:00,000\nOra\n\n"
              "3\n100:00:00,000 --> 100:01:01,001\nCento ore\n\n");
    EXPECT_EQ(TempoSrtDaSecondi(0.0625), "00:00:00,062");  // ties to even
    EXPECT_EQ(TempoSrtDaSecondi(0.1875), "00:00:00,188");
    EXPECT_EQ(TempoSrtDaSecondi(-3), "00:00:00,000");
    EXPECT_EQ(TestoSrt({}), "");
}

TEST(FileSrt, TempiDelVideo) {
    const struct {
        const char* testo;
        double secondi;
    } casi[] = {{"00:01:02,500", 62.5}, {"00:01:02.500", 62.5}, {"00:01:02,5", 62.5}, {"00:00:01,50", 1.5},
                {" 01:00:00,000 ", 3600}, {"00:00:02,000 X1:10", 2}, {"00:00:02", 0},       {"aa:bb:03,004", 3.004}, {"00:00:01,x5", 1}, {"00:00:01,1234", 1.1234},
                {"99999999999999999:0:0,0", 99999999999999999.0 * 3600}};
    for (const auto& c : casi) EXPECT_DOUBLE_EQ(SrtTempoToSecondi(c.testo), c.secondi) << c.testo;
}

TEST(FileSrt, CueDelVideoDaCrLfSenzaNumeriEScartate) {
    const std::string testo =
        "1\r\n00:00:01,000 --> 00:00:02,500\r\n  Prima riga \r\nseconda\r\n\r\n"
        "\r\n00:00:03,000 --> 00:00:04,000\r\nSenza numero\r\n\r\n"
        "3\r\n00:00:05,000 --> 00:00:05,000\r\nFine uguale all'inizio\r\n\r\n"
        "4\r\nriga strana\r\n00:00:06,000 --> 00:00:07,000\r\n\r\n"
        "5\r\n00:00:08,000 --> 00:00:09,000\r\nUltima";
    const TArrayCueSrt cue = LeggiCueSrt(testo);
    ASSERT_EQ(cue.size(), 3u);
    EXPECT_DOUBLE_EQ(cue[0].Inizio, 1.0);
    EXPECT_DOUBLE_EQ(cue[0].Fine, 2.5);
    EXPECT_EQ(cue[0].Testo, "Prima riga\nseconda");
    EXPECT_EQ(cue[1].Testo, "Senza numero");
    EXPECT_EQ(cue[2].Testo, "Ultima");
}

TEST(FileSrt, CueDelVideoDaFileConBomOWindows1252) {
    CartellaTest cartella;
    const std::string conBom = cartella.file("bom.srt");
    ScriviFile(conBom, testi_prova::ByteDi("\xEF\xBB\xBF" "1\n00:00:01,000 --> 00:00:02,000\nCiao\n\n"));
    TArrayCueSrt cue = CaricaCueSrtDaFile(conBom);
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_EQ(cue[0].Testo, "Ciao");

    const std::string latino = cartella.file("cp1252.srt");
    ScriviFile(latino, testi_prova::ByteDi("1\n00:00:01,000 --> 00:00:02,000\nPerch\xE9 la citt\xE0 \xE8 "
                                           "cos\xEC bella e cos\xEC piena di vita, perch\xE9?\n\n"));
    cue = CaricaCueSrtDaFile(latino);
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_EQ(cue[0].Testo, "Perché la città è così bella e così piena di vita, perché?");
    EXPECT_TRUE(CaricaCueSrtDaFile(cartella.file("manca.srt")).empty());
}

TEST(FileSrt, PannelloTempiFissiEBom) {
    double s = -1;
    EXPECT_TRUE(LeggiTempoSrt(" 01:02:03,456 ", s));
    EXPECT_DOUBLE_EQ(s, 3723.456);
    for (const char* errato : {"1:02:03,456", "00:00:01,5", "00:0x:01,500", "00:-1:01,500"}) {
        EXPECT_FALSE(LeggiTempoSrt(errato, s)) << errato;
        EXPECT_EQ(s, 0);
    }
    const std::vector<TRigaSrtPannello> righe = LeggiRigheSrtPannello(
        "\xEF\xBB\xBF" "1\n00:00:01,000 --> 00:00:02,000\nUno\n due \n\n2\n00:00:03,000 --> 0:0:4\nScartata\n\n"
        "3\n00:00:05,250 --> 00:00:06,000\n\n4\n00:00:07,000 --> 00:00:08,000\nTre\n");
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_DOUBLE_EQ(righe[0].Inizio, 1.0);
    EXPECT_EQ(righe[0].Testo, "Uno / due");
    EXPECT_DOUBLE_EQ(righe[1].Inizio, 7.0);
    EXPECT_EQ(righe[1].Testo, "Tre");
}

TEST(FileLrc, ScritturaEsattaDeiDueScrittori) {
    EXPECT_EQ(TestoLrcDaMs({{62599, "Tronca"}, {-1, "senza tempo"}, {6000000, "Cento minuti"}, {0, " come è "}}),
              "[01:02.59]Tronca\n[100:00.00]Cento minuti\n[00:00.00] come è \n");
    EXPECT_EQ(TestoLrcDaSecondi({{62.625, "  Arrotonda "}, {1.0, "   "}, {-2, "Negativo"}, {1.375, "Pari"}}),
              "[01:02.62]Arrotonda\n[00:00.00]Negativo\n[00:01.38]Pari\n");
}

TEST(FileLrc, LetturaDellaFinestraSync) {
    const struct {
        const char* riga;
        bool letta;
        int64_t ms;
        const char* testo;
    } casi[] = {{"[01:02.5]Text", true, 62500, "Text"},     {"[01:02.50] Text ", true, 62500, "Text"},
                {"[01:02.505]Text", true, 62505, "Text"},   {"[01:02.5xy]Testo", true, 62000, "Testo"},
                {"[1:02]Text", false, 0, ""},               {"[ar:Qualcuno]", false, 0, ""},
                {"[00:12]Senza frazione", false, 0, ""},    {"[1:2.3]Corta", true, 62300, "Corta"},
                {"[-1:02.00]Negativo", false, 0, ""},       {"[00:01.00][00:05.00]Due", true, 1000, "[00:05.00]Due"},
                {"Senza parentesi [00:01.00]", false, 0, ""}, {"[1:.2]Vuoti", false, 0, ""},
                {"[:1.2]abcdef", false, 0, ""},             {"[1:2]abcdef", false, 0, ""}};
    for (const auto& c : casi) {
        int64_t ms = 0;
        std::string testo;
        EXPECT_EQ(LeggiRigaLrcSync(c.riga, ms, testo), c.letta) << c.riga;
        if (!c.letta) continue;
        EXPECT_EQ(ms, c.ms) << c.riga;
        EXPECT_EQ(testo, c.testo) << c.riga;
    }
}

TEST(FileLrc, LetturaDelloStrumentoIaESrtDaRighe) {
    const struct {
        const char* riga;
        bool letta;
        double secondi;
    } casi[] = {{"[1:02]Text", true, 62},         {"[00:12.34]Testo", true, 12.34}, {"[0:1,5]Virgola", true, 1.5},
                {"[00:01.00]   ", false, 0},      {"[ar:Qualcuno]", false, 0},      {"[:01.00]Senza minuti", false, 0},
                {"[-1:00.00]Negativo", false, 0}, {"[0:nan]Non numero", false, 0}};
    for (const auto& c : casi) {
        double secondi = -1;
        std::string testo;
        EXPECT_EQ(LeggiRigaLrcInventa(c.riga, secondi, testo), c.letta) << c.riga;
        if (c.letta) {
            EXPECT_DOUBLE_EQ(secondi, c.secondi) << c.riga;
        }
    }
    EXPECT_EQ(TestoSrt(CueDaRigheLrc({{1.0, "Uno"}, {3.5, "Due"}, {3.5, "Tre"}, {2.0, "Quattro"}})),
              "1\n00:00:01,000 --> 00:00:03,500\nUno\n\n"
              "2\n00:00:03,500 --> 00:00:04,500\nDue\n\n"
              "3\n00:00:03,500 --> 00:00:04,500\nTre\n\n"
              "4\n00:00:02,000 --> 00:00:06,000\nQuattro\n\n");
}

TEST(FileParole, ScritturaPerCueEPerParola) {
    EXPECT_EQ(RigaParole({{1200, "Hel"}, {1450, "lo "}, {1700, "wo\trld\r\n"}}),
              "R\t1200\tHel\t1450\tlo \t1700\two rld  \n");
    EXPECT_EQ(TestoParolePerParola({{{0.5, " Dimmi"}, {0.9, "l"}, {1.0, " 'amore\t"}, {1.2, "\t "}, {1.3, "o\xE2\x80\x99"}},
                                    {{2.0, "ciao"}, {2.5, "\xE2\x80\x99sera"}}}),
              "R\t500\tDimmi \nR\t900\tl\nR\t1000\t'amore \nR\t1300\to\xE2\x80\x99 \nR\t2000\tciao\n"
              "R\t2500\t\xE2\x80\x99sera \n");
    EXPECT_EQ(TestoParolePerParola({{{1.0, " \t"}}, {}}), "");
}

TEST(FileParole, Lettura) {
    const std::vector<TGruppoParole> gruppi =
        LeggiParole("R\t1200\tHel\t1450\tlo \n\nX\t1\tno\nR\t10\nR\tx\t\"parola\"\t20\nRiga\t30\ta b\r\n");
    ASSERT_EQ(gruppi.size(), 3u);
    EXPECT_EQ(gruppi[0].Testo, "Hello ");
    ASSERT_EQ(gruppi[0].Pezzi.size(), 2u);
    EXPECT_DOUBLE_EQ(gruppi[0].Pezzi[0].Secondi, 1.2);
    EXPECT_DOUBLE_EQ(gruppi[0].Pezzi[1].Secondi, 1.45);
    EXPECT_EQ(gruppi[1].Testo, "\"parola\"");  // the lone trailing field is ignored
    EXPECT_DOUBLE_EQ(gruppi[1].Pezzi[0].Secondi, 0);
    EXPECT_EQ(gruppi[2].Testo, "a b");

    CartellaTest cartella;
    std::vector<TGruppoParole> letti;
    EXPECT_FALSE(LeggiFileParole(cartella.file("manca.parole"), letti));
    ScriviFile(cartella.file("s.parole"), testi_prova::ByteDi("R\t5\tuno \n"));
    EXPECT_TRUE(LeggiFileParole(cartella.file("s.parole"), letti));
    EXPECT_EQ(letti.size(), 1u);
}

TEST(FileIntro, ScritturaELettura) {
    CartellaTest cartella;
    const std::string audio = cartella.file("brano.v2.mp3");
    ASSERT_TRUE(ScriviFileIntro(audio, "Titolo", ""));
    EXPECT_EQ(LeggiTesto(cartella.file("brano.v2.intro.txt")), "Titolo\n\n");
    std::string r1 = "x", r2 = "y";
    EXPECT_TRUE(LeggiIntroTxt(audio, r1, r2));
    EXPECT_EQ(r1, "Titolo");
    EXPECT_EQ(r2, "");

    ScriviFile(cartella.file("solo.intro.txt"), testi_prova::ByteDi("  \r\n  Artista  "));
    EXPECT_TRUE(LeggiIntroTxt(cartella.file("solo.wav"), r1, r2));
    EXPECT_EQ(r1, "");
    EXPECT_EQ(r2, "Artista");
    ScriviFile(cartella.file("vuoto.intro.txt"), testi_prova::ByteDi(" \n\t\n"));
    EXPECT_FALSE(LeggiIntroTxt(cartella.file("vuoto.mp3"), r1, r2));
    EXPECT_FALSE(LeggiIntroTxt(cartella.file("manca.mp3"), r1, r2));
    EXPECT_FALSE(LeggiIntroTxt("", r1, r2));
}

TEST(NomiFile, SoloLUltimaEstensione) {
    EXPECT_EQ(CambiaEstensione("/a.b/song.mp3", ".srt"), "/a.b/song.srt");
    EXPECT_EQ(CambiaEstensione("/a.b/song", ".srt"), "/a.b/song.srt");
    EXPECT_EQ(CambiaEstensione("song.tar.gz", ".parole"), "song.tar.parole");
    EXPECT_EQ(NomeFileDi("/x/y/song.srt"), "song.srt");
}

}  // namespace
