// The bank model of the in-tune copies: expansion, tokens, regions, notes and samples, with
// the exact texts the tuning run reports; truncated and mutated real exports must read
// without a sanitizer finding.
#include "soundfonts/lettura_sfz_banco.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/banchi_prova.h"
#include "support/file_temp.h"

namespace {

namespace fs = std::filesystem;

std::string Errore(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

struct TLettura {
    TLetturaSfzBanco l;
    TTokArr token;
    std::vector<TRegSfz> regioni;
};

TLettura Leggi(const CartellaTest& c, const std::string& testo) {
    ScriviContenuto(c.file("b.sfz"), testo);
    TLettura r;
    CaricaTestoSfz(c.file("b.sfz"), c.percorso().string(), r.l, 0);
    std::string unito;
    for (const std::string& riga : r.l.Righe) unito += riga + "\n";
    TokenizzaSfz(unito, r.token);
    RegioniSfz(r.token, r.l, r.regioni);
    return r;
}

std::vector<std::string> Token(const TTokArr& t) {
    std::vector<std::string> uscita;
    for (int32_t i = 0; i < t.Conta; ++i) {
        const TTokSfz& k = t.Elementi[static_cast<size_t>(i)];
        uscita.push_back((k.Intestazione ? "<" + k.Chiave + ">" : k.Chiave + "=" + k.Valore) + "@" +
                         std::to_string(k.Regione));
    }
    return uscita;
}

TEST(LetturaSfzBanco, ExpansionCommentsAndTokens) {
    const CartellaTest c;
    const TLettura r = Leggi(c,
                             "#define $V 1\n#define $V 2\n#define $VEL 90\n"
                             "// comment\n<group> lovel=$V hivel=$VEL // tail\n"
                             "<region> sample=a//b c.wav tune=-5 lokey=c4\n"
                             "<region>bare word sample=x.wav key=d4\n");
    EXPECT_EQ(r.l.Righe, (std::vector<std::string>{"<group> lovel=1 hivel=90", "<region> sample=a//b c.wav tune=-5 lokey=c4",
                                                   "<region>bare word sample=x.wav key=d4"}));
    EXPECT_EQ(Token(r.token), (std::vector<std::string>{"<group>@-1", "lovel=1@-1", "hivel=90@-1", "<region>@0",
                                                        "sample=a//b c.wav@0", "tune=-5@0", "lokey=c4@0", "<region>@1",
                                                        "sample=x.wav@1", "key=d4@1"}));
    ASSERT_EQ(r.regioni.size(), 2u);
    EXPECT_EQ(r.regioni[0].LoVel, 1);
    EXPECT_EQ(r.regioni[0].HiVel, 90);
    EXPECT_EQ(r.regioni[0].LoKey, 60);
    EXPECT_DOUBLE_EQ(r.regioni[0].Tune, -5);
    EXPECT_EQ(r.regioni[1].LoKey, 62);
    EXPECT_EQ(r.regioni[1].HiKey, 62);
    EXPECT_EQ(EspandiVariabiliSfz("$XY$Y$", {{"$X", "a"}, {"$XY", "b"}, {"$Y", "c"}}), "bc$");
    EXPECT_EQ(Errore([] { TTokArr t; TokenizzaSfz("<region sample=a.wav", t); }), "intestazione SFZ non chiusa");
}

TEST(LetturaSfzBanco, TokenArrayGrowsTwicePlus64) {
    TTokArr t;
    for (int i = 0; i < 65; ++i) AggiungiTokenSfz(t, false, "k", "v");
    EXPECT_EQ(t.Conta, 65);
    EXPECT_EQ(t.Elementi.size(), 192u);
}

TEST(LetturaSfzBanco, InheritanceAndJudgments) {
    const CartellaTest c;
    ScriviContenuto(c.file("s.wav"), "x");
    const TLettura r = Leggi(c,
                             "<global> tune=7 lokey=30 <master> hikey=40 <group> lovel=10 hivel=20 seq_length=0\n"
                             "<region> sample=s.wav\n"
                             "<region> sample=s.wav key=50 seq_length=3 tune=abc\n"
                             "<region> sample=s.wav trigger=release\n"
                             "<region> sample=s.wav trigger=Attack xfin_lovel=5\n"
                             "<region> sample=*sine\n"
                             "<region> sample=s.wav sw_last=c4 sw_default=60\n"
                             "<region> sample=s.wav sw_last=c4 sw_default=61\n"
                             "<region> sample=s.wav lorand=0.5\n"
                             "<control> default_path=sub\\dir <region>\n");
    ASSERT_EQ(r.regioni.size(), 9u);
    const TRegSfz& a = r.regioni[0];
    EXPECT_EQ(a.LoKey, 30);
    EXPECT_EQ(a.HiKey, 40);
    EXPECT_EQ(a.LoVel, 10);
    EXPECT_EQ(a.HiVel, 20);
    EXPECT_EQ(a.SeqLength, 1);
    EXPECT_DOUBLE_EQ(a.Tune, 7);
    EXPECT_TRUE(a.Misurabile);
    EXPECT_FALSE(a.Isolata);
    EXPECT_EQ(r.regioni[1].LoKey, 30) << "lokey and hikey, inherited too, come after key";
    EXPECT_EQ(r.regioni[1].HiKey, 40);
    EXPECT_DOUBLE_EQ(r.regioni[1].Tune, 0) << "an unreadable own tune hides the inherited one";
    EXPECT_TRUE(r.regioni[1].Isolata);
    const std::vector<bool> misurabile = {true, true, false, true, false, true, false, false, false};
    for (size_t i = 0; i < misurabile.size(); ++i) EXPECT_EQ(r.regioni[i].Misurabile, misurabile[i]) << i;
    EXPECT_TRUE(r.regioni[3].Isolata);
    EXPECT_EQ(r.regioni[8].DefaultPath, "sub\\dir");
    EXPECT_EQ(r.l.DefaultPath, "sub\\dir");
}

TEST(LetturaSfzBanco, Notes) {
    const struct {
        const char* testo;
        bool nota;
        int32_t valore;
    } casi[] = {{"61", true, 61}, {"c4", true, 60}, {"c#4", true, 61}, {"bb3", true, 58}, {"b3", true, 59},
                {"C-1", true, 0}, {" a4 ", true, 69}, {"b", false, 0}, {"h4", false, 0}, {"c#", false, 0}};
    for (const auto& caso : casi) {
        int32_t n = -99;
        EXPECT_EQ(NotaDaTestoSfz(caso.testo, n), caso.nota) << caso.testo;
        if (caso.nota) {
            EXPECT_EQ(n, caso.valore) << caso.testo;
        }
    }
}

TEST(LetturaSfzBanco, IncludesAndSamples) {
    const CartellaTest c;
    fs::create_directories(c.percorso() / "inc" / "sub" / "dir");
    ScriviContenuto(c.file("inc/sub/dir/a b.wav"), "x");
    ScriviContenuto(c.file("inc/parte.sfz"), "#include \"altra.sfz\"\n");
    ScriviContenuto(c.file("altra.sfz"), "<region> sample=x.wav\n");
    const TLettura r = Leggi(c, "#include \"inc\\parte.sfz\"\n");
    EXPECT_EQ(r.l.Righe, std::vector<std::string>{"<region> sample=x.wav"});
    EXPECT_EQ(RisolviCampioneSfz("sub\\dir\\a b.wav", "inc", c.percorso().string()),
              (c.percorso() / "inc/sub/dir/a b.wav").string());
    EXPECT_EQ(RisolviCampioneSfz("*noise", "", "/x"), "*noise");
    EXPECT_EQ(Errore([&] { RisolviCampioneSfz("manca\\x.wav", "", c.percorso().string()); }),
              "campione non trovato: manca\\x.wav");
    for (int i = 0; i < 10; ++i)
        ScriviContenuto(c.file("n" + std::to_string(i) + ".sfz"), "#include \"n" + std::to_string(i + 1) + ".sfz\"\n");
    ScriviContenuto(c.file("n10.sfz"), "<region>\n");
    TLetturaSfzBanco l;
    EXPECT_EQ(Errore([&] { CaricaTestoSfz(c.file("n1.sfz"), c.percorso().string(), l, 0); }), "include troppo annidati");
    TLetturaSfzBanco l2;
    EXPECT_NO_THROW(CaricaTestoSfz(c.file("n2.sfz"), c.percorso().string(), l2, 0)) << "eight deep is allowed";
    for (const auto& [testo, errore] : std::vector<std::pair<std::string, std::string>>{
             {"#include \"manca.sfz\"\n", "include non trovato: manca.sfz"}, {"#include \"rotto\n", "include non valido"}}) {
        ScriviContenuto(c.file("e.sfz"), testo);
        TLetturaSfzBanco e;
        EXPECT_EQ(Errore([&] { CaricaTestoSfz(c.file("e.sfz"), c.percorso().string(), e, 0); }), errore);
    }
}

TEST(LetturaSfzBanco, FanningIncludesHitTheCap) {
    const CartellaTest c;
    ScriviContenuto(c.file("f8.sfz"), std::string(2000, 'x') + "=1\n");
    for (int i = 7; i >= 0; --i) {
        std::string testo;
        for (int k = 0; k < 10; ++k) testo += "#include \"f" + std::to_string(i + 1) + ".sfz\"\n";
        ScriviContenuto(c.file("f" + std::to_string(i) + ".sfz"), testo);
    }
    TLetturaSfzBanco l;
    EXPECT_EQ(Errore([&] { CaricaTestoSfz(c.file("f0.sfz"), c.percorso().string(), l, 0); }), "banco troppo grande");
    std::string definizioni = "#define $A0 xx\n";
    for (int i = 1; i < 40; ++i)
        definizioni += "#define $A" + std::to_string(i) + " $A" + std::to_string(i - 1) + "$A" + std::to_string(i - 1) + "\n";
    ScriviContenuto(c.file("d.sfz"), definizioni);
    TLetturaSfzBanco d;
    EXPECT_EQ(Errore([&] { CaricaTestoSfz(c.file("d.sfz"), c.percorso().string(), d, 0); }), "banco troppo grande");
}

// Real exports cut short and with bytes flipped: any outcome but a crash is fine.
TEST(LetturaSfzBanco, TruncatedAndMutatedExports) {
    if (CartellaSfzTim().empty()) GTEST_SKIP() << "no exported TimGM6mb banks";
    const CartellaTest c;
    const std::string testo = ContenutoFile(CartellaSfzTim() + "/Piano 1.sfz");
    uint32_t seme = 12345;
    for (int prova = 0; prova < 60; ++prova) {
        std::string t = testo.substr(0, testo.size() * static_cast<size_t>(prova % 20 + 1) / 20);
        for (int k = 0; k < prova; ++k) {
            seme = seme * 1103515245u + 12345u;
            if (!t.empty()) t[seme % t.size()] = "<>=$# \n\\/\"\x01"[(seme >> 16) % 11];
        }
        TLettura r;
        ScriviContenuto(c.file("m.sfz"), t);
        try {
            CaricaTestoSfz(c.file("m.sfz"), CartellaSfzTim(), r.l, 0);
            std::string unito;
            for (const std::string& riga : r.l.Righe) unito += riga + "\n";
            TokenizzaSfz(unito, r.token);
            RegioniSfz(r.token, r.l, r.regioni);
        } catch (const std::runtime_error&) {
        }
    }
}

}  // namespace
