#include <gtest/gtest.h>

#include <set>

#include "styles/brani_stile.h"
#include "styles/contesto_ballad.h"
#include "styles/stato_stili.h"
#include "styles/trasforma_stile.h"
#include "support/file_temp.h"

namespace {

using namespace brani_stile;

const std::vector<uint8_t> kDoMaggiore = {60, 64, 67};

// A piano of one chord a beat in the middle register, a bass and drums.
std::vector<TArrayEventi> BranoPiano(int64_t battiti = 16) {
    TArrayEventi piano, basso, batteria;
    piano.push_back(Programma(0, 0, 0));
    basso.push_back(Programma(0, 1, 33));
    for (int64_t b = 0; b < battiti; ++b) {
        Accordo(piano, b * 480, 400, 0, kDoMaggiore, 80);
        AggiungiNota(basso, b * 480, 400, 1, 36, 80);
        AggiungiNota(batteria, b * 480, 100, 9, 36, 80);
    }
    return {piano, basso, batteria};
}

TEST(AnalizzaBallad, UnPianoAccordaleVieneScelto) {
    CartellaTest c;
    TContestoBallad ctx;
    std::string r;
    ASSERT_TRUE(AnalizzaBallad(ScriviCanzone(c.file("a.mid"), BranoPiano()), ctx, r));
    EXPECT_EQ(ctx.Canale, 0);
    EXPECT_EQ(r,
              "Ballad candidato ch1: 16 attacchi, 100% accordali, 0% sovrapposti a chitarra, punteggio 1.00.\n"
              "Ballad: trasformato solo accompagnamento ch1; voicing e risonanza alleggeriti nei passaggi densi, "
              "nessun riverbero aggiunto.");
    EXPECT_EQ(ctx.TickPerBattito, 480);
    EXPECT_EQ(ctx.Bassi[3], 1);
    EXPECT_EQ(ctx.Densita[3], 2);  // drums never count
}

// A piano of n attacks a beat apart, the first `accordi` of them chords.
TArrayEventi Piano(uint8_t canale, int32_t attacchi, int32_t accordi) {
    TArrayEventi t;
    t.push_back(Programma(0, canale, 0));
    for (int32_t a = 0; a < attacchi; ++a) {
        Accordo(t, a * 480, 400, canale, a < accordi ? kDoMaggiore : std::vector<uint8_t>{60}, 80);
    }
    return t;
}

TEST(AnalizzaBallad, DuePianiSimiliNessunoVince) {
    CartellaTest c;
    TContestoBallad ctx;
    std::string r;
    ASSERT_TRUE(AnalizzaBallad(ScriviCanzone(c.file("a.mid"), {Piano(0, 10, 7), Piano(1, 20, 13)}), ctx, r));
    EXPECT_EQ(ctx.Canale, -1);
    EXPECT_NE(r.find("ch1: 10 attacchi, 70% accordali, 0% sovrapposti a chitarra, punteggio 0.70."), std::string::npos);
    EXPECT_NE(r.find("ch2: 20 attacchi, 65% accordali, 0% sovrapposti a chitarra, punteggio 0.65."), std::string::npos);
    EXPECT_NE(r.find("Ballad: nessun accompagnamento chiaramente adatto, pianoforti conservati."), std::string::npos);
}

TEST(AnalizzaBallad, CasiCheEscludono) {
    CartellaTest c;
    TContestoBallad ctx;
    std::string r;
    std::vector<TArrayEventi> organo = BranoPiano();
    organo[0].push_back(Programma(8 * 480, 0, 16));
    ASSERT_TRUE(AnalizzaBallad(ScriviCanzone(c.file("o.mid"), organo), ctx, r));
    EXPECT_EQ(ctx.Canale, -1);
    EXPECT_EQ(r.find("candidato"), std::string::npos);
    TArrayEventi lungo;
    AggiungiNota(lungo, 0, 100, 0, 60, 80);
    lungo.push_back(Controllo(200001LL * 480, 0, 7, 100));
    ASSERT_TRUE(AnalizzaBallad(ScriviCanzone(c.file("l.mid"), {lungo}), ctx, r));
    EXPECT_EQ(r, "Ballad: durata fuori limite, timbri conservati.");
    EXPECT_TRUE(ctx.Densita.empty());
    EXPECT_FALSE(AnalizzaBallad(c.file("manca.mid"), ctx, r));
}

TEST(SpazioBallad, BattitiOccupati) {
    CartellaTest c;
    TArrayEventi chitarra, altri;
    chitarra.push_back(Programma(0, 0, 25));
    AggiungiNota(chitarra, 0, 400, 0, 60, 80);
    for (uint8_t ch = 1; ch <= 4; ++ch) AggiungiNota(altri, 480, 400, ch, 60, 80);  // four in beat 1
    for (uint8_t ch = 1; ch <= 3; ++ch) AggiungiNota(altri, 960, 400, ch, 60, 80);  // three in beat 2
    AggiungiNota(altri, 1440, 400, 1, 60, 10);                                      // too soft to sound
    TContestoBallad ctx;
    std::string r;
    ASSERT_TRUE(AnalizzaBallad(ScriviCanzone(c.file("a.mid"), {chitarra, altri}), ctx, r));
    bool basso = true;
    EXPECT_TRUE(SpazioBallad(ctx, 10, basso));
    EXPECT_FALSE(basso);
    EXPECT_TRUE(SpazioBallad(ctx, 500, basso));
    EXPECT_FALSE(SpazioBallad(ctx, 1000, basso));
    EXPECT_EQ(ctx.Densita[3], 0);
    EXPECT_FALSE(SpazioBallad(ctx, 480 * 1000, basso));
}

struct TBallad {
    bool riuscito = false;
    TProgrammiCanali programmi{};
    std::string rapporto;
    std::vector<TNotaLetta> chitarra;
    TMidiStile midi;
};

TBallad Ballad(CartellaTest& c, const std::vector<TArrayEventi>& tracce, int32_t intensita = 70) {
    TBallad b;
    TSceltaStile s;
    s.Stile = 0;
    s.Interpretazione = false;
    s.Produzione = false;
    s.Intensita = intensita;
    const std::string sorgente = ScriviCanzone(c.file("s.mid"), tracce);
    b.riuscito = TrasformaStileBase(sorgente, c.file("b.mid"), s, b.programmi, b.rapporto);
    b.chitarra = NoteOn(c.file("b.mid"), 0);
    std::string msg;
    LeggiMidiStile(c.file("b.mid"), true, b.midi, msg);
    return b;
}

std::set<int32_t> Classi(const std::vector<TNotaLetta>& note, int64_t da, int64_t a) {
    std::set<int32_t> s;
    for (const TNotaLetta& n : note)
        if (n.Tick >= da && n.Tick < a) s.insert(n.Altezza % 12);
    return s;
}

TEST(BalladChitarra, TerzaRicostruitaMinoreOMaggiore) {
    struct Caso {
        const char* nome;
        bool miAltrove;
        std::set<int32_t> classi;
    };
    const Caso casi[] = {{"minore", false, {0, 3, 7}}, {"maggiore con un Mi intorno", true, {0, 4, 7}}};
    for (const Caso& x : casi) {
        CartellaTest c;
        TArrayEventi piano, altro;
        for (int64_t b = 0; b < 8; ++b) Accordo(piano, b * 960, 400, 0, {60, 65, 67}, 80);
        if (x.miAltrove) AggiungiNota(altro, 0, 100, 2, 52, 80);
        const TBallad b = Ballad(c, {piano, altro});
        ASSERT_TRUE(b.riuscito) << b.rapporto;
        EXPECT_EQ(Classi(b.chitarra, 0, 400), x.classi) << x.nome;
        EXPECT_NE(b.rapporto.find(" 8 terze mancanti ricostruite"), std::string::npos) << b.rapporto;
    }
}

TEST(BalladChitarra, ProgrammaPanEBassoAcustico) {
    CartellaTest c;
    StatoStili.StileKitSpazzole = true;
    std::vector<TArrayEventi> brano = BranoPiano();
    brano[0].erase(brano[0].begin());  // no program change: an acoustic piano
    const TBallad b = Ballad(c, brano);
    ReimpostaStatoStili();
    ASSERT_TRUE(b.riuscito);
    EXPECT_EQ(b.programmi[0], 25);
    EXPECT_EQ(b.programmi[1], 32);
    EXPECT_EQ(b.programmi[9], 40);
    EXPECT_NE(
        b.rapporto.find("Arrangiamento:\n- Canale 1: pianoforte -> chitarra acustica steel\n  16 accordi pennellati"),
        std::string::npos)
        << b.rapporto;
    EXPECT_NE(b.rapporto.find("- Canale 2: basso -> basso acustico\n- Canale 10: batteria -> kit a spazzole\n"),
              std::string::npos);
    bool programma = false, pan = false;
    for (const TEvStile& e : b.midi.Tracce[0]) {
        programma |= e.Stato == 0xC0 && e.Dato1 == 25 && e.Tick == 0;
        pan |= e.Stato == 0xB0 && e.Dato1 == 10 && e.Dato2 == 39;
    }
    EXPECT_TRUE(programma);
    EXPECT_TRUE(pan);
    for (const TNotaLetta& n : b.chitarra) {
        EXPECT_GE(n.Altezza, 40);
        EXPECT_LE(n.Altezza, 79);
    }
}

TEST(BalladChitarra, NessunPianoAdatto) {
    CartellaTest c;
    std::vector<TArrayEventi> brano = BranoPiano();
    brano[0][0] = Programma(0, 0, 6);  // a harpsichord
    const TBallad b = Ballad(c, brano);
    ASSERT_TRUE(b.riuscito);
    EXPECT_EQ(b.rapporto.rfind("Arrangiamento: nessun accompagnamento pianistico chiaramente adatto alla "
                               "trasformazione.\nBallad: nessun accompagnamento",
                               0),
              0u)
        << b.rapporto;
    EXPECT_EQ(b.chitarra.size(), 16u * 3);
}

TEST(BalladChitarra, PennateRipetuteInControtempo) {
    const std::pair<int32_t, const char*> casi[] = {
        {0, " 0 pennate ripetute"}, {70, " 2 pennate ripetute"}, {100, " 4 pennate ripetute"}};
    for (const auto& [intensita, atteso] : casi) {
        CartellaTest c;
        TArrayEventi piano;
        piano.push_back(Programma(0, 0, 0));
        for (int64_t b = 0; b < 7; ++b) Accordo(piano, 240 + b * 480, 200, 0, kDoMaggiore, 80);
        const TBallad b = Ballad(c, {piano}, intensita);
        EXPECT_NE(b.rapporto.find(atteso), std::string::npos) << intensita << b.rapporto;
    }
}

TEST(BalladChitarra, LeCordeRisuonanoFinoAllaPennataSeguente) {
    CartellaTest c;
    TArrayEventi piano;
    piano.push_back(Tempo(0, 500000));
    piano.push_back(Programma(0, 0, 0));
    const int64_t inizi[] = {0, 960, 1920, 2880, 3840, 8640, 13440};
    for (int64_t t : inizi) Accordo(piano, t, 200, 0, kDoMaggiore, 80);
    const TBallad b = Ballad(c, {piano});
    ASSERT_TRUE(b.riuscito);
    auto fineBassa = [&](int64_t inizio) {
        int32_t altezza = 128;
        for (const TNotaLetta& n : b.chitarra)
            if (n.Tick == inizio) altezza = std::min(altezza, n.Altezza);
        for (const TTracciaStile& t : b.midi.Tracce)
            for (const TEvStile& e : t)
                if (e.ENotaOff() && e.Dato1 == altezza && e.Tick > inizio) return e.Tick;
        return int64_t{-1};
    };
    EXPECT_EQ(fineBassa(0), 960);             // the next strum is a second away
    EXPECT_EQ(fineBassa(3840), 3840 + 2400);  // five seconds away: 2.5 s
}

}  // namespace
