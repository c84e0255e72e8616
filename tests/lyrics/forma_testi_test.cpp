#include <gtest/gtest.h>

#include "lyrics/forma_testi.h"
#include "lyrics/raggruppa_sillabe.h"
#include "lyrics/sillabe_midi.h"
#include "midi/traccia_midi.h"
#include "testi_prova.h"

namespace {

using testi_prova::Lyric;
using testi_prova::TestoMeta;

std::vector<std::string> Descrivi(const TSillabeMLive& sillabe) {
    std::vector<std::string> r;
    for (const TSillabaMLive& s : sillabe) r.push_back(std::to_string(s.Tick) + ":" + s.Testo);
    return r;
}

TSillabeMLive Sillabe(std::vector<std::pair<int64_t, std::string>> elenco) {
    TSillabeMLive s;
    for (auto& [tick, testo] : elenco) s.push_back({tick, testo});
    return s;
}

TArrayEventi ConOrdine(TArrayEventi eventi, int32_t base) {
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = base + static_cast<int32_t>(i);
    return eventi;
}

TEST(RaccogliSillabe, SoloLyricSenzaDoppioni) {
    TArrayEventi eventi = ConOrdine({Lyric(0, "Hel"), TestoMeta(0, "Ignored"), Lyric(100, "lo")}, 0);
    const TArrayEventi seconda = ConOrdine({Lyric(0, "Hel"), Lyric(200, "lo"), Lyric(300, "")}, 1000000);
    eventi.insert(eventi.end(), seconda.begin(), seconda.end());
    OrdinaEventi(eventi);
    const TTestiMidi testi = RaccogliSillabeMidi(eventi);
    EXPECT_FALSE(testi.MLive);
    EXPECT_EQ(Descrivi(testi.Sillabe), (std::vector<std::string>{"0:Hel", "100:lo", "200:lo", "300:"}));
}

TEST(RaccogliSillabe, TestiSenzaIntestazioniKar) {
    const TArrayEventi eventi = ConOrdine({TestoMeta(0, "@KMIDI KARAOKE FILE"), TestoMeta(0, "@TTitle"), TestoMeta(0, ""),
                                           TestoMeta(10, "/Hel"), TestoMeta(10, "/Hel"), TestoMeta(20, "lo"),
                                           Meta(30, 0x03, testi_prova::ByteDi("Words"))},
                                          0);
    EXPECT_EQ(Descrivi(RaccogliSillabeMidi(eventi).Sillabe), (std::vector<std::string>{"10:/Hel", "20:lo"}));
}

// A text event far longer than any lyric (a broken or hostile file) gives a syllable of at
// most kMassimoSillaba bytes, cut before a UTF-8 character that would not fit whole.
TEST(RaccogliSillabe, TestoEnormeTroncato) {
    struct Caso {
        std::string nome, testo;
        size_t lunghezza;
    };
    const std::string accento = "\xC3\xA8";  // two bytes
    // "xy" first, so that the limit falls on the second byte of an accent.
    std::string accenti = "xy";
    while (accenti.size() < kMassimoSillaba + 10) accenti += "a" + accento;
    const std::vector<Caso> casi{
        {"entro il limite", std::string(kMassimoSillaba, 'x'), kMassimoSillaba},
        {"oltre il limite", std::string(kMassimoSillaba + 5000, 'x'), kMassimoSillaba},
        {"carattere a cavallo del limite", accenti, kMassimoSillaba - 1},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        const TTestiMidi testi = RaccogliSillabeMidi(ConOrdine({Lyric(0, c.testo), Lyric(10, "dopo")}, 0));
        ASSERT_EQ(testi.Sillabe.size(), 2u);
        EXPECT_EQ(testi.Sillabe[0].Testo, c.testo.substr(0, c.lunghezza));
        EXPECT_EQ(testi.Sillabe[1].Testo, "dopo");
    }
}

TEST(RaccogliSillabe, MLiveQuandoMancanoLyric) {
    using testi_prova::BloccoMLive;
    using testi_prova::Cc;
    const TArrayEventi eventi = ConOrdine({TestoMeta(0, "testo"), BloccoMLive(0, 4, "Hi there"), BloccoMLive(0, 5, "\"T\""),
                                           Cc(5, 98, 8), BloccoMLive(5, 8), Cc(9, 31, 2), Cc(12, 31, 7)},
                                          0);
    const TTestiMidi testi = RaccogliSillabeMidi(eventi);
    EXPECT_TRUE(testi.MLive);
    EXPECT_EQ(testi.Titolo, "T");
    EXPECT_EQ(Descrivi(testi.Sillabe), (std::vector<std::string>{"9:Hi ", "12:there"}));
}

TEST(FormaTesti, FrasiSenzaGuidaDistribuitePerParola) {
    TSillabeMLive s = Sillabe({{0, "Hello there"}, {1000, " my  friend\t"}, {2000, "@header line"}, {2000, "how are"},
                               {9000, "you today"}});
    AdattaFormaTesti(s, 480, false);
    // The third phrase has 7000 ticks before the next: 85 % of them is more than 6 beats (2880).
    EXPECT_EQ(Descrivi(s), (std::vector<std::string>{"0:/Hello ", "425:there ", "1000:/my ", "1255:friend ",
                                                     "2000:@header line", "2000:/how ", "3440:are ", "9000:/you ",
                                                     "9652:today "}));
}

TEST(FormaTesti, FrasiConGuidaRestanoIntere) {
    TSillabeMLive s = Sillabe({{0, " Hello there"}, {1000, "my friend"}, {2000, ""}, {2000, "how are"}, {3000, "you today\n"}});
    AdattaFormaTesti(s, 480, true);
    EXPECT_EQ(Descrivi(s), (std::vector<std::string>{"0:/Hello there", "1000:/my friend", "2000:", "2000:/how are",
                                                     "3000:/you today"}));
}

TEST(FormaTesti, SegniPropriMaiRaggruppati) {
    TSillabeMLive s;
    for (int i = 0; i < 30; ++i) s.push_back({i * 2000, i == 7 ? "AC/DC" : "la"});
    const TSillabeMLive prima = s;
    AdattaFormaTesti(s, 480, false);
    EXPECT_EQ(Descrivi(s), Descrivi(prima));
}

TEST(FormaTesti, SillabeRaggruppateInRighe) {
    TSillabeMLive s;
    for (int i = 0; i < 24; ++i) s.push_back({i < 12 ? i * 240 : 12 * 240 + 1200 + (i - 12) * 240, "la"});
    AdattaFormaTesti(s, 480, false);
    EXPECT_EQ(s[12].Testo, "/la");
    for (size_t i = 0; i < s.size(); ++i) {
        if (i != 12) {
            EXPECT_EQ(s[i].Testo, "la") << i;
        }
    }
}

TSillabeMLive OttoParole(bool conOttava) {
    TSillabeMLive s = Sillabe({{0, "Hel"}, {120, "lo "}, {240, "my "}, {480, "@x"}, {480, "dear "}, {720, "friend "},
                               {1920, "come "}, {2160, "a"}, {2280, "long "}, {2400, "with "}});
    if (conOttava) s.push_back({2640, "me "});
    return s;
}

TEST(RaggruppaSillabe, OttoParoleConPausaDiDueBattiEMezzo) {
    TSillabeMLive s = OttoParole(true);
    RaggruppaSillabeInRighe(s, 480);
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].Testo, i == 6 ? "/come " : OttoParole(true)[i].Testo) << i;

    TSillabeMLive sette = OttoParole(false);
    RaggruppaSillabeInRighe(sette, 480);
    EXPECT_EQ(Descrivi(sette), Descrivi(OttoParole(false)));

    TSillabeMLive pausaCorta = OttoParole(true);
    for (size_t i = 6; i < pausaCorta.size(); ++i) pausaCorta[i].Tick -= 1;  // a pause of 1199: under 2.5 beats
    const TSillabeMLive attesa = pausaCorta;
    RaggruppaSillabeInRighe(pausaCorta, 480);
    EXPECT_EQ(Descrivi(pausaCorta), Descrivi(attesa));
}

// Ten words of five letters in one run of 59 characters.
TSillabeMLive RigaLunga(int64_t pausaDopoSesta) {
    TSillabeMLive s;
    int64_t tick = 0;
    for (int i = 0; i < 10; ++i) {
        s.push_back({tick, std::string(5, static_cast<char>('a' + i))});
        tick += 100 + (i == 5 ? pausaDopoSesta : 0);
    }
    return s;
}

TEST(RaggruppaSillabe, RigaLungaTagliataAllaPausaPiuLungaOppureAMeta) {
    TSillabeMLive s = RigaLunga(200);
    RaggruppaSillabeInRighe(s, 480);
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].Testo.front() == '/', i == 6) << i;

    s = RigaLunga(0);
    RaggruppaSillabeInRighe(s, 480);
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].Testo.front() == '/', i == 5) << i;

    // The longest pause lies too near the end (fewer than 12 characters after it).
    s = RigaLunga(0);
    s[9].Tick += 300;
    RaggruppaSillabeInRighe(s, 480);
    for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i].Testo.front() == '/', i == 5) << i;
}

TEST(RaggruppaSillabe, RigaLungaTagliataPiuVolte) {
    // 20 words: 119 characters; the halves of 59 are cut again.
    TSillabeMLive s;
    for (int i = 0; i < 20; ++i) s.push_back({i * 100, "wordy"});
    RaggruppaSillabeInRighe(s, 480);
    std::vector<size_t> inizi;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i].Testo.front() == '/') inizi.push_back(i);
    }
    EXPECT_EQ(inizi, (std::vector<size_t>{5, 10, 15}));
}

}  // namespace
