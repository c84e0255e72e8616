#include "lyrics/cue_video.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lyrics/revisione_video.h"
#include "support/file_temp.h"

namespace {

std::vector<std::string> Testi(const TArrayCueSrt& cue) {
    std::vector<std::string> t;
    for (const TCueSrt& c : cue) t.push_back(c.Testo);
    return t;
}

void Tocca(const std::string& percorso) {
    std::filesystem::create_directories(std::filesystem::path(percorso).parent_path());
    std::ofstream(percorso) << "x";
}

}  // namespace

TEST(CueVideo, TitleCuesShareTheTimeBeforeTheFirstLyric) {
    const struct {
        const char* riga1;
        const char* riga2;
        double primo;
        int32_t k;
        std::vector<std::pair<double, double>> titoli;
    } casi[] = {
        {"Titolo", "Artista", 4.0, 2, {{0, 2}, {2, 4}}},
        {"", "Artista", 4.0, 1, {{0, 4}}},
        {"Titolo", "", 3.0, 1, {{0, 3}}},
        {"Titolo", "Artista", 1.4, 0, {}},
        {"", "", 9.0, 0, {}},
    };
    for (const auto& c : casi) {
        TArrayCueSrt cue = {{c.primo, c.primo + 2, "Prima"}};
        std::string log;
        EXPECT_EQ(AggiungiCueTitolo(cue, c.riga1, c.riga2, log), c.k);
        ASSERT_EQ(cue.size(), c.titoli.size() + 1);
        for (size_t i = 0; i < c.titoli.size(); ++i) {
            EXPECT_DOUBLE_EQ(cue[i].Inizio, c.titoli[i].first);
            EXPECT_DOUBLE_EQ(cue[i].Fine, c.titoli[i].second);
        }
        EXPECT_EQ(log.empty(), c.k == 0);
    }
    TArrayCueSrt cue = {{4, 5, "x"}};
    std::string log;
    AggiungiCueTitolo(cue, "A", "B", log);
    EXPECT_EQ(log, "Intestazione aggiunta (2 righe, 2.00 s ciascuna): A | B");
}

TEST(CueVideo, FontSizeAndDrawtextSpecification) {
    const struct {
        const char* nome;
        int32_t size, height;
        bool grassetto;
        const char* atteso;
        int32_t punti;
        const char* pixel;
        bool bold;
    } casi[] = {{"Arial", 32, 0, true, "Arial", 32, "80", true},   {"Arial", 13, 0, false, "Arial", 13, "32", false},
                {"Arial", 0, -40, false, "Arial", 30, "75", false}, {"Arial", 0, 0, false, "Arial", 32, "80", false},
                {"default", 20, 0, true, "Helvetica", 32, "80", false}, {"", 20, 0, true, "Helvetica", 32, "80", false}};
    for (const auto& c : casi) {
        const TFontVideo f = FontDimensione(c.nome, c.size, c.height, c.grassetto);
        EXPECT_EQ(f.Nome, c.atteso);
        EXPECT_EQ(f.Punti, c.punti) << c.nome << c.size << c.height;
        EXPECT_EQ(f.FontDimensione, c.pixel);
        EXPECT_EQ(f.Grassetto, c.bold);
    }
    EXPECT_EQ(EscapeDrawtext("a\\b:c'd"), "a\\\\b\\:c\xE2\x80\x99" "d");
    std::vector<std::string> log;
    const TFontVideo f = FontDimensione("Nessun Font Così", 32, 0, true);
    const TSpecificaFont s = SpecificaFont(f, log, {});
    EXPECT_EQ(s.Specifica, "font='Nessun Font Così\\:style=Bold'");
    EXPECT_EQ(s.File, "");
}

TEST(CueVideo, FontFilesMatchOnAPlantedFolder) {
    CartellaTest dir;
    const std::string a = dir.file("a/");
    const std::string b = dir.file("b/");
    for (const char* f : {"a/AvenirNext-Regular.ttf", "a/sub/AvenirNext-Bold.ttc", "a/Other.ttf", "b/AvenirNext.otf",
                          "b/AvenirNext-Bold.ttf", "a/AvenirNext-Bold.txt"})
        Tocca(dir.file(f));
    const struct {
        const char* nome;
        bool grassetto;
        std::string atteso;
    } casi[] = {
        {"Avenir Next", true, dir.file("a/sub/AvenirNext-Bold.ttc")},
        {"Avenir Next", false, dir.file("a/AvenirNext-Regular.ttf")},
        {"AVENIR next", false, dir.file("a/AvenirNext-Regular.ttf")},
        {"Avenir Next Bold", true, ""},  // only blanks are dropped: "-bold" does not contain "nextbold"
        {"Manca", false, ""},
        {"", true, ""},
    };
    for (const auto& c : casi) EXPECT_EQ(TrovaFileFontMac(c.nome, c.grassetto, {a, b}), c.atteso) << c.nome;
    // A bold request goes on to the next folder until a bold file is found.
    std::filesystem::remove(dir.file("a/sub/AvenirNext-Bold.ttc"));
    EXPECT_EQ(TrovaFileFontMac("Avenir Next", true, {a, b}), dir.file("b/AvenirNext-Bold.ttf"));
    EXPECT_EQ(NormalizzaNomeFont("Avenir Next\tBold"), "avenirnextbold");

    std::vector<std::string> log;
    const TSpecificaFont s = SpecificaFont(FontDimensione("Avenir Next", 32, 0, true), log, {a, b});
    EXPECT_EQ(s.File, dir.file("b/AvenirNext-Bold.ttf"));
    EXPECT_EQ(s.Specifica, "fontfile='" + EscapeDrawtext(s.File) + "'");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Font usato via fontfile: " + EscapeDrawtext(s.File));
}

TEST(CueVideo, LongCuesAreCutByWordCount) {
    const struct {
        std::string testo;
        std::vector<std::string> pezzi;
    } casi[] = {
        {"one two three four five six seven eight", {"one two three four five six seven eight"}},
        {"aaaaa bbbbb ccccc ddddd eeeee fffff ggggg hhhhh iiiii",
         {"aaaaa bbbbb ccccc ddddd eeeee fffff ggggg", "hhhhh iiiii"}},
        {std::string(60, 'x'), {std::string(60, 'x')}},
        {"Titolo lunghissimo con molte parole oltre il limite di sette", {}},  // a title stays whole
    };
    for (const auto& c : casi) {
        TArrayCueSrt cue = {{0, 9, "Titolo lunghissimo con molte parole oltre il limite di sette"}, {10, 19, c.testo}};
        SpezzaCueLunghe(cue, 1);
        EXPECT_EQ(cue[0].Testo, "Titolo lunghissimo con molte parole oltre il limite di sette");
        if (c.pezzi.empty()) continue;
        cue.erase(cue.begin());
        EXPECT_EQ(Testi(cue), c.pezzi);
    }
    TArrayCueSrt cue = {{10, 19, "aaaaa bbbbb ccccc ddddd eeeee fffff ggggg hhhhh iiiii"}};
    SpezzaCueLunghe(cue, 0);
    EXPECT_DOUBLE_EQ(cue[0].Fine, 17);
    EXPECT_DOUBLE_EQ(cue[1].Inizio, 17);
    EXPECT_DOUBLE_EQ(cue[1].Fine, 19);
}

TEST(CueVideo, GapsCloseAndOverlapsStack) {
    TArrayCueSrt cue = {{0, 1, "a"}, {2, 4, "b"}, {3, 5, "c"}, {4.5, 6, "d"}, {6, 7, "e"}, {9, 10, "f"}};
    EXPECT_EQ(ChiudiVuoti(cue), 2);
    EXPECT_DOUBLE_EQ(cue[0].Fine, 2);
    EXPECT_DOUBLE_EQ(cue[4].Fine, 9);
    EXPECT_EQ(ImpilaCue(cue), (std::vector<int32_t>{-1, 0, 1, 0, -1, -1}));
    const std::string f = FiltroDrawtextCue(3, cue[3], 0, "font='Arial'", "80");
    EXPECT_EQ(f,
              ",drawtext=textfile='cue_3.txt':font='Arial':fontsize=80:fontcolor=yellow:borderw=2:bordercolor=black:"
              "shadowx=2:shadowy=2:shadowcolor=black@0.6:x=(w-text_w)/2:y=(h/2)-text_h-6:expansion=none:"
              "enable='between(t,4.500,6.000)'");
    EXPECT_NE(FiltroDrawtextCue(0, cue[0], 1, "", "80").find("y=(h/2)+6:"), std::string::npos);
    EXPECT_NE(FiltroDrawtextCue(0, cue[0], -1, "", "80").find("y=(h-text_h)/2:"), std::string::npos);
    EXPECT_EQ(SecondiFFmpeg(62.5), "62.500");
}

TEST(CueVideo, SrtReadingWithTitlesFromTheIntroFile) {
    CartellaTest dir;
    std::ofstream(dir.file("s.srt"), std::ios::binary)
        << "\xEF\xBB\xBF" "1\r\n00:00:05.250 --> 00:00:06,5\r\nUno\r\nDue\r\n\r\n2\r\n00:00:07,000 --> 00:00:08\r\nX\r\n";
    const TArrayCueSrt cue = CaricaCueSrt(dir.file("s.srt"));
    ASSERT_EQ(cue.size(), 1u);
    EXPECT_DOUBLE_EQ(cue[0].Inizio, 5.25);
    EXPECT_DOUBLE_EQ(cue[0].Fine, 6.5);
    EXPECT_EQ(cue[0].Testo, "Uno\nDue");

    std::ofstream(dir.file("s.intro.txt")) << " Titolo \n Artista\n";
    std::string r1, r2;
    RigheIntestazione("", " ", dir.file("s.mp3"), r1, r2);
    EXPECT_EQ(r1 + "|" + r2, "Titolo|Artista");
    RigheIntestazione("", " Mio ", dir.file("s.mp3"), r1, r2);
    EXPECT_EQ(r1 + "|" + r2, "|Mio");
}

TEST(RevisioneVideo, UncheckedLinesLeaveTheirCue) {
    const std::vector<std::string> originali = {"Uno\nDue", "  \nTre", "Quattro"};
    TRigheVideo righe = PreparaRigheVideo(originali);
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_EQ(righe[2].Indice, 1);
    EXPECT_EQ(righe[2].Testo, "Tre");
    const struct {
        std::vector<bool> inclusa;
        std::vector<std::string> atteso;
    } casi[] = {
        {{true, true, true, true}, {"Uno Due", "Tre", "Quattro"}},
        {{true, false, true, true}, {"Uno", "Tre", "Quattro"}},
        {{false, false, true, false}, {"", "Tre", ""}},
    };
    for (const auto& c : casi) {
        for (size_t i = 0; i < righe.size(); ++i) righe[i].Inclusa = c.inclusa[i];
        std::vector<std::string> testi = originali;
        FiltraRigheVideo(righe, testi, 3);
        EXPECT_EQ(testi, c.atteso);
    }
    // Earlier choices come back only for the same rows.
    TRigheVideo fresche = PreparaRigheVideo(originali);
    RiprendiScelte(fresche, righe);
    EXPECT_FALSE(fresche[0].Inclusa);
    TRigheVideo altre = PreparaRigheVideo({"Uno\nDue", "Tre", "Quattro", "Cinque"});
    RiprendiScelte(altre, righe);
    EXPECT_TRUE(altre[0].Inclusa);
}

TEST(RevisioneVideo, TheSignatureFollowsTheSrtContent) {
    CartellaTest dir;
    std::ofstream(dir.file("a.mp3")) << "audio";
    std::ofstream(dir.file("a.srt")) << "uno";
    const std::string prima = FirmaRevisione(dir.file("a.mp3"), dir.file("a.srt"));
    EXPECT_EQ(prima.substr(0, dir.file("a.mp3").size() + 1), dir.file("a.mp3") + "|");
    EXPECT_EQ(prima.substr(prima.size() - 32), "1eaa8bb195869a23f081acbb5bf08527");
    std::ofstream(dir.file("a.srt")) << "unO";
    EXPECT_NE(FirmaRevisione(dir.file("a.mp3"), dir.file("a.srt")), prima);
    EXPECT_EQ(FirmaRevisione(dir.file("a.mp3"), dir.file("manca.srt")), "");
}
