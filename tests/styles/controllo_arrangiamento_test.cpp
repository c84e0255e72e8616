#include "styles/controllo_arrangiamento.h"

#include <gtest/gtest.h>

#include "styles/brani_stile.h"
#include "support/file_temp.h"

namespace {

using namespace brani_stile;

std::vector<std::string> Controlla(CartellaTest& c, const std::vector<TArrayEventi>& stile, int32_t& punti,
                                   const std::vector<TArrayEventi>& sorgente = {}, std::vector<int32_t> trasp = {}) {
    const std::string s = ScriviCanzone(c.file("stile.mid"), stile);
    const std::string o = ScriviCanzone(c.file("orig.mid"), sorgente.empty() ? stile : sorgente);
    std::vector<std::string> righe;
    punti = ControllaArrangiamento(o, s, trasp, righe);
    return righe;
}

TEST(NomeNota, NomiItaliani) {
    EXPECT_EQ(NomeNota(60), "Do4");
    EXPECT_EQ(NomeNota(28), "Mi1");
    EXPECT_EQ(NomeNota(36), "Do2");
    EXPECT_EQ(NomeNota(40), "Mi2");
    EXPECT_EQ(NomeNota(70), "La#4");
}

TEST(ControllaArrangiamento, BassoTroppoGrave) {
    CartellaTest c;
    TArrayEventi basso;
    basso.push_back(Programma(0, 1, 33));
    const uint8_t altezze[] = {26, 30, 31, 33, 34, 35, 40, 41, 43, 45};
    for (int i = 0; i < 10; ++i) AggiungiNota(basso, i * 960, 400, 1, altezze[i], 90);
    int32_t punti = 0;
    const std::vector<std::string> righe = Controlla(c, {basso}, punti);
    EXPECT_EQ(punti, 2);
    EXPECT_EQ(righe, (std::vector<std::string>{"  00:00.0  ch2  basso sotto il Mi1: Re1",
                                               "  00:00.0  ch2  basso: 6 note su 10 sotto il Do2 (troppo grave)"}));
    // A transposition of an octave up lifts it out of trouble.
    std::vector<std::string> alto;
    EXPECT_EQ(ControllaArrangiamento(c.file("orig.mid"), c.file("stile.mid"), std::vector<int32_t>{0, 12}, alto), 0);
}

TEST(ControllaArrangiamento, AccordiDiChitarra) {
    struct Caso {
        const char* nome;
        std::vector<uint8_t> chitarra;
        std::vector<std::string> attese;
    };
    const Caso casi[] = {
        {"terza grave", {40, 43, 47}, {"  00:01.0  ch1  terza grave Mi2-Sol2"}},
        {"semitono in cima accettato", {55, 60, 65}, {}},
        {"semitono interno", {55, 65, 67}, {"  00:01.0  ch1  semitono contro l'accompagnamento: Fa4"}},
        {"semitono raddoppiato",
         {53, 60, 65},
         {"  00:01.0  ch1  semitono contro l'accompagnamento: Fa4 (raddoppiata)"}},
    };
    for (const Caso& x : casi) {
        CartellaTest c;
        TArrayEventi chitarra, organo;
        chitarra.push_back(Programma(0, 0, 25));
        Accordo(chitarra, 960, 400, 0, x.chitarra, 90);
        organo.push_back(Programma(0, 2, 19));
        Accordo(organo, 0, 4000, 2, {52, 55, 60}, 80);  // a held C major chord with E
        int32_t punti = 0;
        std::vector<std::string> righe = Controlla(c, {chitarra, organo}, punti);
        ASSERT_FALSE(righe.empty()) << x.nome;
        EXPECT_EQ(righe.back(), "  (accordi di chitarra: 1; con la seconda nota diversa dal piano: 0, solo conteggio)");
        righe.pop_back();
        EXPECT_EQ(righe, x.attese) << x.nome;
        EXPECT_EQ(punti, static_cast<int32_t>(x.attese.size()));
    }
}

TEST(ControllaArrangiamento, TrecentoRigheAlPiu) {
    CartellaTest c;
    TArrayEventi chitarra;
    chitarra.push_back(Programma(0, 0, 24));
    for (int i = 0; i < 350; ++i) AggiungiNota(chitarra, i * 480, 200, 0, 38, 90);
    int32_t punti = 0;
    const std::vector<std::string> righe = Controlla(c, {chitarra}, punti);
    EXPECT_EQ(punti, 350);
    ASSERT_EQ(righe.size(), 301u);
    EXPECT_EQ(righe[1], "  00:00.5  ch1  chitarra sotto il Mi2: Re2");
    EXPECT_EQ(righe.back(), "  ... altri 50 punti");
}

TEST(ControllaArrangiamento, SenzaProgrammaNelloStileNienteEFileIlleggibile) {
    CartellaTest c;
    TArrayEventi basso, originale;
    for (int i = 0; i < 4; ++i) AggiungiNota(basso, i * 480, 200, 1, 20, 90);
    originale = basso;
    originale.insert(originale.begin(), Programma(0, 1, 33));
    int32_t punti = -1;
    EXPECT_TRUE(Controlla(c, {basso}, punti, {originale}).empty());
    EXPECT_EQ(punti, 0);
    std::vector<std::string> righe;
    EXPECT_EQ(ControllaArrangiamento(c.file("orig.mid"), c.file("manca.mid"), {}, righe), 0);
    EXPECT_TRUE(righe.empty());
}

}  // namespace
