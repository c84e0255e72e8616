#include "lyrics/parole_ass.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/file_temp.h"

namespace {

TRigaAss Riga(double inizio, double fine, const std::string& testo) { return {inizio, fine, testo, false, {}}; }

// A group as the SRT builder writes one per cue: syllables with their blanks.
TRigaAss Gruppo(std::vector<TSillabaAss> pezzi) {
    TRigaAss g;
    for (const TSillabaAss& p : pezzi) g.Testo += p.Testo;
    g.Parole = std::move(pezzi);
    return g;
}

std::vector<double> Tempi(const TRigaAss& r) {
    std::vector<double> t;
    for (const TSillabaAss& p : r.Parole) t.push_back(p.Tempo);
    return t;
}

TArrayRigaAss Righe(int n) {
    TArrayRigaAss righe;
    for (int i = 0; i < n; ++i)
        righe.push_back(Riga(10.0 * i + 5, 10.0 * i + 9, "Riga numero " + std::to_string(i) + "!"));
    return righe;
}

TArrayRigaAss Gruppi(int n) {
    TArrayRigaAss gruppi;
    for (int i = 0; i < n; ++i)
        gruppi.push_back(Gruppo({{10.0 * i + 6, "ri"}, {10.0 * i + 6.2, "ga "}, {10.0 * i + 6.5, "numero "},
                                 {10.0 * i + 7, std::to_string(i)}}));
    return gruppi;
}

}  // namespace

TEST(ParoleAss, TheWordTimingFileIsReadIntoGroups) {
    CartellaTest dir;
    const std::string p = dir.file("a.parole");
    std::ofstream(p) << "R\t1200\tHel\t1450\tlo \nX\t1\ta\nR\tzz\tword\nR\t5\n";
    TArrayRigaAss gruppi;
    ASSERT_TRUE(CaricaParoleSidecar(p, gruppi));
    ASSERT_EQ(gruppi.size(), 2u);
    EXPECT_EQ(gruppi[0].Testo, "Hello ");
    EXPECT_EQ(Tempi(gruppi[0]), (std::vector<double>{1.2, 1.45}));
    EXPECT_EQ(Tempi(gruppi[1]), (std::vector<double>{0}));
    EXPECT_FALSE(CaricaParoleSidecar(dir.file("manca.parole"), gruppi));
    EXPECT_TRUE(gruppi.empty());
}

TEST(ParoleAss, ExactMatchWhateverThePunctuationAndCase) {
    TArrayRigaAss righe = Righe(4);
    ASSERT_TRUE(AbbinaParole(righe, Gruppi(4)));
    EXPECT_EQ(Tempi(righe[3]), (std::vector<double>{36, 36.2, 36.5, 37}));
    EXPECT_FALSE(righe[3].SoloRiga);
}

TEST(ParoleAss, ExactMatchEdges) {
    const struct {
        const char* nome;
        int righeDiverse;  // index of the line whose text differs from its group, -1 none
        int gruppiExtra;
        bool chiusura;
        bool atteso;
    } casi[] = {
        {"title differs at line 2", 2, 0, false, true},  {"differs at line 4", 3, 0, false, false},
        {"two groups after the outro", -1, 2, true, true}, {"three groups after the outro", -1, 3, true, false},
        {"a group left over", -1, 1, false, false},
    };
    for (const auto& c : casi) {
        TArrayRigaAss righe = Righe(5);
        TArrayRigaAss gruppi = Gruppi(5 + c.gruppiExtra);
        if (c.righeDiverse >= 0) righe[static_cast<size_t>(c.righeDiverse)].Testo = "Un altro titolo";
        if (c.chiusura) righe.push_back(Riga(60, 70, " outro - FINE "));
        const TArrayRigaAss prima = righe;
        const bool esito = AbbinaParole(righe, gruppi);
        EXPECT_EQ(esito, c.atteso) << c.nome;
        if (!esito) {
            EXPECT_TRUE(righe[0].Parole.empty()) << c.nome;
            continue;
        }
        if (c.righeDiverse == 2) {
            EXPECT_TRUE(righe[2].SoloRiga);
            EXPECT_TRUE(righe[2].Parole.empty());
        }
        if (c.chiusura) {
            EXPECT_TRUE(righe.back().SoloRiga) << c.nome;
        }
    }
}

TEST(ParoleAss, EditedLinesTakeTimesFromTheirWindow) {
    TArrayRigaAss righe = Righe(5);
    righe[4].Testo = "Riga altro 4";  // one word replaced
    int32_t stimate = -1;
    ASSERT_TRUE(CostruisciParole(righe, Gruppi(5), stimate));
    EXPECT_EQ(stimate, 1);
    EXPECT_EQ(Tempi(righe[3]), (std::vector<double>{36, 36.2, 36.5, 37}));
    EXPECT_EQ(Tempi(righe[4]), (std::vector<double>{46, 46.5, 47}));  // the new word where the old one was
    EXPECT_EQ(righe[4].Parole[0].Testo, "Riga ");
    EXPECT_EQ(righe[4].Parole[2].Testo, "4");
}

TEST(ParoleAss, LinesWithoutTimingGroupsAreInterpolated) {
    TArrayRigaAss righe = {Riga(0.5, 1.9, "Titolo del brano"), Riga(10, 20, "one two three")};
    int32_t stimate = 0;
    ASSERT_TRUE(CostruisciParole(righe, {}, stimate));
    EXPECT_TRUE(righe[0].SoloRiga);  // a title before 2 s
    EXPECT_EQ(stimate, 1);
    const std::vector<double> t = Tempi(righe[1]);
    ASSERT_EQ(t.size(), 3u);
    const double a = 11, b = 19.6;  // 1 s after the start, 0.4 s before the end
    EXPECT_DOUBLE_EQ(t[0], a);
    EXPECT_DOUBLE_EQ(t[1], a + (b - a) * 4 / 14);
    EXPECT_DOUBLE_EQ(t[2], a + (b - a) * 8 / 14);
    EXPECT_FALSE(CostruisciParole(righe = {}, {}, stimate));
}

TEST(ParoleAss, AlignmentPlacesAddedWordsAndKeepsTimesRising) {
    const TArrVecchieAss vecchie = {{1.0, "A"}, {2.0, "B"}, {2.05, "C"}};
    TArrDblAss tempi;
    AllineaParoleLcs({"a", "new", "b", "c"}, vecchie, tempi, 0, 5);
    EXPECT_EQ(tempi, (TArrDblAss{1.0, 1.2, 2.0, 2.05}));
    AllineaParoleLcs({"a", "x", "y", "b"}, {{1.0, "A"}, {1.01, "B"}}, tempi, 0, 5);
    ASSERT_EQ(tempi.size(), 4u);
    EXPECT_DOUBLE_EQ(tempi[1], 1.2);
    for (size_t k = 1; k < tempi.size(); ++k) EXPECT_GE(tempi[k] - tempi[k - 1], 0.02 - 1e-9);
}

TEST(ParoleAss, PerWordFilesMatchThroughRunsOfOneWordGroups) {
    TArrayRigaAss righe = {Riga(5, 9, "Ciao mondo")};
    const TArrayRigaAss gruppi = {Gruppo({{6, "Ciao "}}), Gruppo({{7, "mondo "}})};
    ASSERT_TRUE(AbbinaParole(righe, gruppi));
    EXPECT_EQ(righe[0].Parole[1].Testo, " mondo ");
}

TEST(ParoleAss, LongLinesAreCutIntoChunks) {
    const struct {
        int parole;
        std::vector<size_t> pezzi;
    } casi[] = {{9, {7, 2}}, {8, {8}}, {15, {7, 8}}, {7, {7}}};
    for (const auto& c : casi) {
        TRigaAss r = Riga(10, 10 + c.parole, "");
        for (int w = 0; w < c.parole; ++w) {
            r.Testo += (w ? " " : "") + std::string("w") + std::to_string(w % 10);
            r.Parole.push_back({10.0 + w, "w" + std::to_string(w % 10) + (w + 1 < c.parole ? " " : "")});
        }
        TArrayRigaAss righe = {r};
        LimitaParolePerFrase(righe);
        ASSERT_EQ(righe.size(), c.pezzi.size()) << c.parole;
        double fine = 10;
        for (size_t i = 0; i < righe.size(); ++i) {
            EXPECT_EQ(righe[i].Parole.size(), c.pezzi[i]) << c.parole;
            EXPECT_DOUBLE_EQ(righe[i].Inizio, fine);  // chunks follow each other
            fine = righe[i].Fine;
        }
        EXPECT_DOUBLE_EQ(fine, 10 + c.parole);
    }
    // Without usable pieces the words are spaced evenly over the line.
    TArrayRigaAss righe = {Riga(0, 9, "a b c d e f g h i")};
    LimitaParolePerFrase(righe);
    ASSERT_EQ(righe.size(), 2u);
    EXPECT_EQ(righe[1].Testo, "h i");
    EXPECT_DOUBLE_EQ(righe[1].Inizio, 7);
    EXPECT_EQ(righe[1].Parole[0].Testo, "h ");
}

TEST(ParoleAss, KeysAndWords) {
    EXPECT_EQ(ChiaveParola("L'amore, è qui?!\t-x"), "LAMOREèQUIX");
    EXPECT_EQ(SpezzaInParole("  a\tb\r\nc  "), (TArrStrAss{"a", "b", "c"}));
}
