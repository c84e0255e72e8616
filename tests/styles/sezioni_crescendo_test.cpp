#include <gtest/gtest.h>

#include "styles/brani_stile.h"
#include "styles/crescendo_sezioni.h"
#include "styles/sezioni_midi.h"
#include "support/file_temp.h"

namespace {

using namespace brani_stile;

const std::vector<uint8_t> kDoMaggiore = {60, 64, 67};
const std::vector<uint8_t> kFaDiesis = {66, 70, 73};

TEST(SezioniMidi, DieciBattuteTreFrasiEUnaSezioneChiusaAllaDecima) {
    CartellaTest c;
    TArrayEventi t;
    for (int64_t b = 0; b < 10; ++b) Accordo(t, b * kBattuta, 240, 0, kDoMaggiore, 80);
    TArraySezioni s;
    std::string testo;
    ASSERT_TRUE(RilevaSezioniMidi(ScriviCanzone(c.file("a.mid"), {t}), s, testo)) << testo;
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].Fine, 10 * kBattuta);
    EXPECT_EQ(s[0].Battute, 10);
    EXPECT_EQ(testo,
              "10 battute (3 frasi da 4), 1 pattern armonici distinti, 1 sezioni:\n"
              "  battute 0-9 (pattern 0, densita' 1.00x)\n");
}

TEST(SezioniMidi, AABADiventaTreSezioni) {
    CartellaTest c;
    TArrayEventi t;
    Frase(t, 0, false, 0, kDoMaggiore, 80);
    Frase(t, 1, false, 0, kDoMaggiore, 40);  // twice softer: the same profile once scaled
    Frase(t, 2, true, 0, kFaDiesis, 80);
    Frase(t, 3, false, 0, kDoMaggiore, 80);
    TArraySezioni s;
    std::string testo;
    ASSERT_TRUE(RilevaSezioniMidi(ScriviCanzone(c.file("a.mid"), {t}), s, testo));
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].Battute, 8);
    EXPECT_EQ(s[1].Pattern, 1);
    EXPECT_EQ(s[2].Pattern, 0);
    EXPECT_EQ(s[1].Inizio, 8 * kBattuta);
    EXPECT_NEAR(s[1].Densita, 48.0 / 21.0, 1e-9);  // 12 + 12 + 48 + 12 notes over 4 phrases
}

TEST(SezioniMidi, LaBatteriaContaNellaDensitaMaNonNellArmonia) {
    CartellaTest c;
    TArrayEventi t;
    Frase(t, 0, false, 0, kDoMaggiore, 80);
    Frase(t, 1, true, 9, {36, 38, 42}, 80);
    TArraySezioni s;
    std::string testo;
    ASSERT_TRUE(RilevaSezioniMidi(ScriviCanzone(c.file("a.mid"), {t}), s, testo));
    ASSERT_EQ(s.size(), 2u);  // a phrase of drums alone resembles nothing
    EXPECT_GT(s[1].Densita, 1.1);
}

TEST(SezioniMidi, NoteTutteAlTickZero) {
    CartellaTest c;
    TArrayEventi t;
    Accordo(t, 0, 240, 0, kDoMaggiore, 80);
    TArraySezioni s;
    std::string testo;
    EXPECT_FALSE(RilevaSezioniMidi(ScriviCanzone(c.file("a.mid"), {t}), s, testo));
    EXPECT_EQ(testo, "MIDI troppo corto o senza note.");
    EXPECT_TRUE(s.empty());
}

TEST(CrescendoSezioni, PercentualiDelRapportoPerStileEIntensita) {
    struct Caso {
        double M;
        int32_t intensita;
        const char* percento;
    };
    const Caso casi[] = {{0.25, 70, "+25%"},  {0.15, 70, "+15%"}, {0.2, 70, "+20%"}, {0.25, 100, "+36%"},
                         {0.15, 100, "+21%"}, {0.2, 100, "+29%"}, {0.25, 0, "+0%"}};
    CartellaTest c;
    TArrayEventi t;
    for (int64_t b = 0; b < 8; ++b) Accordo(t, b * kBattuta, 240, 0, kDoMaggiore, 80);
    const std::string brano = ScriviCanzone(c.file("a.mid"), {t});
    for (const Caso& x : casi) {
        std::string r;
        ASSERT_TRUE(CrescendoSezioni(brano, c.file("b.mid"), r, F(x.intensita), x.M));
        EXPECT_NE(r.find(std::string("fino a ") + x.percento + " di velocity verso il finale"), std::string::npos) << r;
    }
}

TEST(CrescendoSezioni, SenzaRitornelliCrescitaInProporzioneAlTempo) {
    CartellaTest c;
    TArrayEventi t, batteria;
    for (int64_t b = 0; b <= 8; ++b) {
        Accordo(t, b * kBattuta, 240, 0, {60}, 100);
        Accordo(batteria, b * kBattuta, 120, 9, {36}, 100);
    }
    const std::string brano = ScriviCanzone(c.file("a.mid"), {t, batteria});
    std::string r;
    ASSERT_TRUE(CrescendoSezioni(brano, c.file("b.mid"), r, F(70), 0.25));
    const std::vector<TNotaLetta> note = NoteOn(c.file("b.mid"), 0);
    ASSERT_EQ(note.size(), 9u);
    EXPECT_EQ(note[0].Velocita, 100);
    EXPECT_EQ(note[4].Velocita, 112);  // 100 x (1 + 0.25 x 0.5)
    EXPECT_EQ(note[8].Velocita, 125);
    for (const TNotaLetta& n : NoteOn(c.file("b.mid"), 9)) {
        EXPECT_EQ(n.Velocita, 100);
    }
}

// Verse, chorus, verse, chorus: the chorus runs lift by half and all of the budget.
std::string BranoRitornelli(CartellaTest& c, uint8_t velocitaPiano) {
    TArrayEventi piano, archi, batteria;
    archi.push_back(Programma(0, 1, 48));
    for (int64_t f = 0; f < 4; ++f) {
        const bool ritornello = f % 2 == 1;
        Frase(piano, f, ritornello, 0, ritornello ? kFaDiesis : kDoMaggiore, velocitaPiano);
        Frase(archi, f, false, 1, {48}, 60);
        Frase(batteria, f, false, 9, {38}, 100);
    }
    return ScriviCanzone(c.file("r.mid"), {piano, archi, batteria});
}

TEST(CrescendoSezioni, GuidatoDaiRitornelli) {
    CartellaTest c;
    const std::string brano = BranoRitornelli(c, 60);
    std::string r;
    ASSERT_TRUE(CrescendoSezioni(brano, c.file("b.mid"), r, F(70), 0.15));
    EXPECT_NE(r.find("guidato dalle sezioni (2 ritornelli rilevati, fino a +15% di velocity sull'ultimo;"),
              std::string::npos)
        << r;
    EXPECT_EQ(r.find("riscalati"), std::string::npos);
    auto velocitaA = [&](int32_t canale, int64_t tick) {
        for (const TNotaLetta& n : NoteOn(c.file("b.mid"), canale))
            if (n.Tick == tick) return n.Velocita;
        return -1;
    };
    const int64_t frase = 4 * kBattuta;
    EXPECT_EQ(velocitaA(0, 0), 61);          // verse: 60 x 1.0225
    EXPECT_EQ(velocitaA(0, frase), 64);      // first chorus: 60 x 1.075
    EXPECT_EQ(velocitaA(0, 3 * frase), 69);  // last chorus: 60 x 1.15
    EXPECT_EQ(velocitaA(9, 0), 100);         // drums in verses untouched
    EXPECT_EQ(velocitaA(9, 3 * frase), 91);  // last chorus: 1 - 0.6 x 0.15
    EXPECT_EQ(velocitaA(1, 3 * frase), 52);  // strings: 60 x (1 - 0.94 x 0.15)
    EXPECT_EQ(velocitaA(1, 0), 61);          // strings in a verse: 1 + 0.4 x 0.0225
}

TEST(CrescendoSezioni, MargineSottoIl124) {
    CartellaTest c;
    const std::string brano = BranoRitornelli(c, 120);
    std::string r;
    ASSERT_TRUE(CrescendoSezioni(brano, brano, r, F(70), 0.15));  // onto its own source
    EXPECT_NE(r.find(" 1 canali gia' vicini a 127 riscalati (margine)"), std::string::npos) << r;
    const std::vector<TNotaLetta> note = NoteOn(brano, 0);
    // 120 x 1.0225 x 124 / 138 in a verse; 120 x 1.15 x 124 / 138 in the last chorus.
    EXPECT_EQ(note.front().Velocita, 110);
    EXPECT_EQ(note.back().Velocita, 124);
}

TEST(CrescendoSezioni, ScritturaFallitaNonDaIlRapporto) {
    CartellaTest c;
    const std::string brano = BranoRitornelli(c, 60);
    std::filesystem::create_directory(c.file("cartella"));
    std::string r;
    EXPECT_FALSE(CrescendoSezioni(brano, c.file("cartella"), r, F(70), 0.15));
    EXPECT_EQ(r.rfind("Impossibile scrivere ", 0), 0u) << r;
}

}  // namespace

namespace {

TEST(LunghezzaBattutaStile, UltimaIndicazioneDiTempo) {
    auto Metrica = [](std::vector<std::vector<uint8_t>> indicazioni) {
        std::vector<TTracciaStile> tracce(1);
        for (const auto& d : indicazioni) {
            AggiungiEventoStile(tracce[0], 0, 0xFF, 0x58, 0, 0);
            tracce[0].back().Dati = d;
        }
        return LunghezzaBattutaStile(tracce, 480);
    };
    EXPECT_EQ(Metrica({}), 1920);
    EXPECT_EQ(Metrica({{6, 3, 24, 8}}), 1440);      // 6/8: six eighths
    EXPECT_EQ(Metrica({{3, 2}, {2, 9}}), 60);        // the last one wins, its power taken as 6
    EXPECT_EQ(Metrica({{0, 2}}), 480);               // a numerator of 0 counts as 1
    EXPECT_EQ(Metrica({{3, 2}, {7}}), 1440);         // a payload of one byte is no signature
}

}  // namespace
