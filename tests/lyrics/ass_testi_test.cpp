#include "lyrics/ass_testi.h"

#include <gtest/gtest.h>


#include "lyrics/file_video.h"
#include "support/file_temp.h"

namespace {

std::string Intestazione(int corrente, int anteprima) {
    return "[Script Info]\nScriptType: v4.00+\nPlayResX: 1280\nPlayResY: 720\nWrapStyle: 2\n\n[V4+ Styles]\n"
           "Format: Name,Fontname,Fontsize,PrimaryColour,SecondaryColour,OutlineColour,BackColour,Bold,Italic,"
           "Underline,StrikeOut,ScaleX,ScaleY,Spacing,Angle,BorderStyle,Outline,Shadow,Alignment,MarginL,MarginR,"
           "MarginV,Encoding\n"
           "Style: Cur,DejaVu Sans," +
           std::to_string(corrente) +
           ",&H0000FFFF,&H00FFFFFF,&H00000000,&H99000000,-1,0,0,0,100,100,0,0,1,3,2,8,40,40,0,1\n"
           "Style: Side,DejaVu Sans," +
           std::to_string(anteprima) +
           ",&H00D0D0D0,&H00D0D0D0,&H00000000,&H99000000,0,0,0,0,100,100,0,0,1,2,1,8,40,40,0,1\n\n"
           "[Events]\nFormat: Layer,Start,End,Style,Name,MarginL,MarginR,MarginV,Effect,Text\n";
}

// A title shown whole and two sung lines of two timed words each.
TArrayRigaAss Canzone() {
    return {{0.0, 2.0, "Titolo", true, {}},
            {2.0, 4.0, "Hello world", false, {{2.5, "Hello "}, {3.0, "world"}}},
            {4.0, 6.0, "Second line", false, {{4.5, "Second "}, {5.0, "line"}}}};
}

std::string Leggi(const std::string& percorso) { return ContenutoFile(percorso); }

const char* const kCrediti =
    "Dialogue: 1,0:00:09.00,0:00:12.00,Cur,,0,0,0,,{\\an5\\pos(640,360)\\fs36\\1c&H00FFFFFF&\\3c&H00000000&"
    "\\bord2\\shad1}Creato con Tobrisa versione 1.2\\Nhttps://x.example/\n";

}  // namespace

TEST(ScriviAss, WordStyleFilesAtThreeFontSizesWithTheCreditsLine) {
    const struct {
        int corpo;
        std::string atteso;
    } casi[] = {
        {80, Intestazione(64, 46) +
                 "Dialogue: 0,0:00:00.00,0:00:01.50,Cur,,0,0,0,,{\\pos(640,300)}Titolo\n"
                 "Dialogue: 0,0:00:01.50,0:00:04.50,Cur,,0,0,0,,{\\pos(640,208)}{\\fs64}{\\k100}{\\kf50}Hello "
                 "{\\kf60}world\n"
                 "Dialogue: 0,0:00:01.50,0:00:04.50,Side,,0,0,0,,{\\pos(640,318)}{\\fs46}Second line\n"
                 "Dialogue: 0,0:00:04.50,0:00:06.00,Cur,,0,0,0,,{\\pos(640,208)}{\\fs64}{\\k0}{\\kf50}Second "
                 "{\\kf60}line\n"},
        // Block fitted: current 134, preview 96, block 637, top 41.
        {200, Intestazione(160, 115) +
                  "Dialogue: 0,0:00:00.00,0:00:01.50,Cur,,0,0,0,,{\\pos(640,300)}Titolo\n"
                  "Dialogue: 0,0:00:01.50,0:00:04.50,Cur,,0,0,0,,{\\pos(640,41)}{\\fs134}{\\k100}{\\kf50}Hello "
                  "{\\kf60}world\n"
                  "Dialogue: 0,0:00:01.50,0:00:04.50,Side,,0,0,0,,{\\pos(640,273)}{\\fs96}Second line\n"
                  "Dialogue: 0,0:00:04.50,0:00:06.00,Cur,,0,0,0,,{\\pos(640,41)}{\\fs134}{\\k0}{\\kf50}Second "
                  "{\\kf60}line\n"},
        // The floors 20 and 16.
        {10, Intestazione(20, 16) +
                 "Dialogue: 0,0:00:00.00,0:00:01.50,Cur,,0,0,0,,{\\pos(640,300)}Titolo\n"
                 "Dialogue: 0,0:00:01.50,0:00:04.50,Cur,,0,0,0,,{\\pos(640,309)}{\\fs20}{\\k100}{\\kf50}Hello "
                 "{\\kf60}world\n"
                 "Dialogue: 0,0:00:01.50,0:00:04.50,Side,,0,0,0,,{\\pos(640,343)}{\\fs16}Second line\n"
                 "Dialogue: 0,0:00:04.50,0:00:06.00,Cur,,0,0,0,,{\\pos(640,309)}{\\fs20}{\\k0}{\\kf50}Second "
                 "{\\kf60}line\n"},
    };
    CartellaTest dir;
    for (const auto& c : casi) {
        const std::string percorso = dir.file("t" + std::to_string(c.corpo) + ".ass");
        std::string nota = "x";
        ASSERT_TRUE(ScriviAss(percorso, Canzone(), mtParole3, "", c.corpo, nota));
        EXPECT_EQ(nota, "");
        ASSERT_TRUE(AggiungiCreditiAss(percorso, "Creato con Tobrisa versione 1.2\nhttps://x.example/", 9, 12));
        EXPECT_EQ(Leggi(percorso), c.atteso + kCrediti) << c.corpo;
    }
}

TEST(ScriviAss, LineStyleFileWithNextLinePreview) {
    CartellaTest dir;
    const std::string percorso = dir.file("riga.ass");
    std::string nota;
    ASSERT_TRUE(ScriviAss(percorso, Canzone(), mtRiga, "Font, Strano", 80, nota));
    ASSERT_TRUE(AggiungiCreditiAss(percorso, "Creato con Tobrisa versione 1.2\r\nhttps://x.example/", 9, 12));
    std::string atteso = Intestazione(64, 46) +
                         "Dialogue: 0,0:00:00.00,0:00:01.50,Cur,,0,0,0,,{\\pos(640,300)}Titolo\n"
                         "Dialogue: 0,0:00:01.50,0:00:04.00,Cur,,0,0,0,,{\\pos(640,300)}Hello world\n"
                         "Dialogue: 0,0:00:04.00,0:00:06.00,Cur,,0,0,0,,{\\pos(640,300)}Second line\n"
                         "Dialogue: 0,0:00:01.50,0:00:04.00,Side,,0,0,0,,{\\pos(640,391)}{\\fs46}Second line\n" +
                         kCrediti;
    for (size_t p = atteso.find("DejaVu Sans"); p != std::string::npos; p = atteso.find("DejaVu Sans"))
        atteso.replace(p, 11, "Font  Strano");
    EXPECT_EQ(Leggi(percorso), atteso);
}

TEST(ScriviAss, WordTimesMissingFallBackToLineStyleWithTheNote) {
    TArrayRigaAss righe = Canzone();
    righe[2].Parole.clear();
    std::string nota;
    const std::string testo = TestoAss(righe, mtParole3, "", 80, nota);
    EXPECT_EQ(nota, "tempi delle parole non disponibili o non corrispondenti al .srt: stile \"riga per riga\"");
    EXPECT_NE(testo.find("{\\pos(640,391)}{\\fs46}Second line"), std::string::npos);

    righe = Canzone();
    righe[2].Parole.resize(1);
    TestoAss(righe, mtParole3, "", 80, nota);
    EXPECT_EQ(nota, "riferimento unico: evidenziazione della frase al tempo originale, senza stima delle parole");
    EXPECT_NE(TestoAss(righe, mtParole3, "", 80, nota).find("{\\k0}{\\k0}Second"), std::string::npos);

    EXPECT_FALSE(ScriviAss("/nonexistent/x.ass", Canzone(), mtRiga, "", 80, nota));
    EXPECT_FALSE(ScriviAss("/tmp/never.ass", {}, mtRiga, "", 80, nota));
}

TEST(ScriviAss, WordFillsPausesAndOverlapsFollowTheirRules) {
    std::string nota;
    // A 3 s word holds its fill at 1.5 s and waits 1.5 s; the last word fills in 60 hundredths.
    const TArrayRigaAss lunga = {{0, 9, "Lunga parola", false, {{2.0, "Lunga "}, {5.0, "parola"}}}};
    EXPECT_NE(TestoAss(lunga, mtParole3, "", 80, nota).find("{\\k100}{\\kf150}Lunga {\\k150}{\\kf60}parola"),
              std::string::npos);
    // Overlapping cues line by line: the first ends at its last word + 0.45 s, or at the next
    // start when that is later.
    const struct {
        double prossimoInizio;
        const char* fine;
    } casi[] = {{2.2, "0:00:02.45"}, {3.0, "0:00:03.00"}};
    for (const auto& c : casi) {
        const TArrayRigaAss righe = {{1.0, 5.0, "a b", false, {{1.5, "a "}, {2.0, "b"}}},
                                     {c.prossimoInizio, 6.0, "c d", false, {{3.5, "c "}, {4.0, "d"}}}};
        const std::string testo = TestoAss(righe, mtRiga, "", 80, nota);
        EXPECT_NE(testo.find(std::string("Dialogue: 0,0:00:00.50,") + c.fine + ",Cur"), std::string::npos) << testo;
        EXPECT_NE(testo.find(std::string("Dialogue: 0,") + c.fine + ",0:00:06.00,Cur"), std::string::npos) << testo;
    }
}

TEST(ScriviAss, SmallPieces) {
    EXPECT_EQ(CorpoAdattato(std::string(60, 'a'), 64, 0.62), 31);
    EXPECT_EQ(CorpoAdattato("breve", 64, 0.62), 64);
    EXPECT_EQ(CorpoAdattato(std::string(200, 'a'), 64, 0.62), 24);
    EXPECT_EQ(LunghezzaUtf8("perché è"), 8);
    EXPECT_EQ(TempoAssTesti(-1), "0:00:00.00");
    EXPECT_EQ(TempoAssTesti(3723.456), "1:02:03.46");
    EXPECT_EQ(TempoAssTesti(0.125), "0:00:00.12");
    EXPECT_EQ(PulisciTestoAss("{\\b1}a\r\nb"), "(/b1)a  b");
    EXPECT_EQ(RigaDialogo("Cur", "x", 1.0, 1.005), "");
    EXPECT_EQ(RigaDialogo("Cur", "x", 1.0, 1.02), "Dialogue: 0,0:00:01.00,0:00:01.02,Cur,,0,0,0,,x\n");
}
