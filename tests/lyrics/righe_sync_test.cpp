#include "lyrics/righe_sync.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::pair<int64_t, int64_t>> Tempi(const TRigheSync& righe) {
    std::vector<std::pair<int64_t, int64_t>> t;
    for (const TRigaSync& r : righe) t.emplace_back(r.Inizio, r.Fine);
    return t;
}

}  // namespace

TEST(RigheSync, ATextGivesItsLinesAndTheOutro) {
    const TRigheSync righe = RigheDaTesto("Uno\n\nTre\n");
    ASSERT_EQ(righe.size(), 4u);
    EXPECT_EQ(righe[1].Testo, "");
    EXPECT_EQ(righe[3].Testo, "Outro - Fine");
    EXPECT_EQ(Tempi(righe), (std::vector<std::pair<int64_t, int64_t>>{{0, -1}, {-1, -1}, {-1, -1}, {-1, -1}}));
    const TRigheSync vuoto = RigheDaTesto("");
    ASSERT_EQ(vuoto.size(), 1u);
    EXPECT_EQ(vuoto[0].Inizio, 0);
}

TEST(RigheSync, KeyPressesCloseAndOpenRows) {
    const struct {
        const char* nome;
        int32_t corrente;
        int64_t adesso;
        double durata;
        int32_t atteso;
        std::vector<std::pair<int64_t, int64_t>> tempi;
    } casi[] = {
        {"first press", 0, 3400, 200.5, 1, {{0, 3400}, {2400, -1}, {-1, -1}, {-1, -1}}},
        {"early press", 0, 600, 200.5, 1, {{0, 600}, {0, -1}, {-1, -1}, {-1, -1}}},
        {"last lyric line", 2, 185000, 200.5, 3, {{0, -1}, {-1, -1}, {-1, 185000}, {185000, 200500}}},
        {"past the end", 2, 201000, 200.5, 3, {{0, -1}, {-1, -1}, {-1, 201000}, {201000, 206000}}},
        {"on the outro", 3, 5000, 200.5, -1, {{0, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
        {"nothing selected", -1, 5000, 200.5, -1, {{0, -1}, {-1, -1}, {-1, -1}, {-1, -1}}},
    };
    for (const auto& c : casi) {
        TRigheSync righe = RigheDaTesto("a\nb\nc");
        EXPECT_EQ(BattiRiga(righe, c.corrente, c.adesso, c.durata), c.atteso) << c.nome;
        EXPECT_EQ(Tempi(righe), c.tempi) << c.nome;
    }
}

TEST(RigheSync, StopClosesTheSelectedRowAndRunsTheOutro) {
    TRigheSync righe = RigheDaTesto("a\nb\nc\nd");
    EXPECT_TRUE(FermaSuRiga(righe, 2, 50000, 0));
    EXPECT_EQ(Tempi(righe), (std::vector<std::pair<int64_t, int64_t>>{{0, -1}, {-1, -1}, {-1, 50000}, {-1, -1},
                                                                      {50000, 55000}}));
    EXPECT_TRUE(FermaSuRiga(righe, 4, 60000, 100));
    EXPECT_EQ(righe[4].Inizio, 50000);  // an outro already started keeps its start
    EXPECT_EQ(righe[4].Fine, 100000);
    EXPECT_FALSE(FermaSuRiga(righe, -1, 1, 1));
}

TEST(RigheSync, ARowClickRestartsFromTheNearestStartedRow) {
    TRigheSync righe = RigheDaTesto("0\n1\n2\n3\n4\n5\n6\n7\n8");
    righe[4] = {"4", 20000, 22000};
    righe[8] = {"8", 30000, 31000};
    int32_t riga = 7;
    EXPECT_EQ(RipartiDaRiga(righe, riga), 20000);
    EXPECT_EQ(riga, 4);
    EXPECT_EQ(righe[4].Fine, -1);
    EXPECT_EQ(righe[8].Inizio, -1);
    EXPECT_EQ(righe[0].Inizio, 0);
    riga = 0;
    EXPECT_EQ(RipartiDaRiga(righe, riga), 0);
    EXPECT_EQ(RigaDisplay(righe, 0), "[00:00.00] 0");
    EXPECT_EQ(RigaDisplay(righe, 1), "1");
    EXPECT_EQ(RigaDisplay(righe, 99), "");
}

TEST(RigheSync, ExportsWriteOnlyTheirRows) {
    TRigheSync righe = {{"Uno", 0, 3723004}, {"Due", 5000, -1}, {"Tre", 3723004, 3724000}, {"  ", 1, 2},
                        {"Outro - Fine", 3724000, -1}};
    EXPECT_EQ(TestoSrtSync(righe),
              "1\n00:00:00,000 --> 01:02:03,004\nUno\n\n2\n01:02:03,004 --> 01:02:04,000\nTre\n\n");
    EXPECT_EQ(TestoLrcSync(righe),
              "[00:00.00]Uno\n[00:05.00]Due\n[62:03.00]Tre\n[00:00.00]  \n[62:04.00]Outro - Fine\n");
    EXPECT_EQ(MsToSrtTime(-5), "00:00:00,000");
    EXPECT_EQ(MsToSrtTime(3723004), "01:02:03,004");
}

TEST(RigheSync, LrcImportFigures) {
    std::vector<std::string> testi;
    const std::string lrc =
        "[ar:Someone]\n[00:12]x no fraction\nshort\n[00:12.5]Hello\n[00:12.05]x\n[01:02.123]x\n"
        "[00:01.00][00:30.00]Hi\n[01:40.00]Last\n";
    TRigheSync righe = RigheDaLrc(lrc, 102000, testi);
    ASSERT_EQ(righe.size(), 6u);
    EXPECT_EQ(testi, (std::vector<std::string>{"Hello", "x", "x", "[00:30.00]Hi", "Last"}));
    EXPECT_EQ(Tempi(righe), (std::vector<std::pair<int64_t, int64_t>>{
                                {12500, 12050}, {12050, 62123}, {62123, 1000}, {1000, 100000}, {100000, 102000},
                                {102000, 107000}}));
    righe = RigheDaLrc("[01:40.00]Last\n", 0, testi);
    EXPECT_EQ(Tempi(righe), (std::vector<std::pair<int64_t, int64_t>>{{100000, 105000}, {105000, 110000}}));
    EXPECT_TRUE(RigheDaLrc("[ar:x]\nniente\n", 0, testi).empty());
}
