#include "styles/trasforma_stile.h"

#include <gtest/gtest.h>

#include "styles/brani_stile.h"
#include "support/file_temp.h"

namespace {

using namespace brani_stile;

TSceltaStile Scelta(int32_t stile, bool a, bool i, bool p, int32_t intensita = 70) {
    TSceltaStile s;
    s.Stile = stile;
    s.Arrangiamento = a;
    s.Interpretazione = i;
    s.Produzione = p;
    s.Intensita = intensita;
    return s;
}

TEventoMidi Bend(int64_t tick, uint8_t canale, int32_t valore) {
    return Messaggio(tick, 0xE0, canale, static_cast<uint8_t>(valore & 0x7F), static_cast<uint8_t>(valore >> 7));
}

struct TEsito {
    bool riuscito = false;
    TProgrammiCanali programmi{};
    std::string rapporto;
    TMidiStile midi;
};

TEsito Trasforma(CartellaTest& c, const std::vector<TArrayEventi>& tracce, const TSceltaStile& s) {
    TEsito e;
    const std::string sorgente = ScriviCanzone(c.file("sorgente.mid"), tracce);
    e.riuscito = TrasformaStileBase(sorgente, c.file("stile.mid"), s, e.programmi, e.rapporto);
    std::string msg;
    if (e.riuscito) LeggiMidiStile(c.file("stile.mid"), true, e.midi, msg);
    return e;
}

std::vector<int32_t> Valori(const TMidiStile& m, uint8_t tipo, int32_t canale) {
    std::vector<int32_t> v;
    for (const TTracciaStile& t : m.Tracce)
        for (const TEvStile& e : t)
            if (e.ETipo(tipo) && e.Canale() == canale)
                v.push_back(tipo == 0xE0 ? e.Dato2 * 128 + e.Dato1 : tipo == 0x90 ? e.Dato2 : e.Dato1);
    return v;
}

TArrayEventi Strumento(uint8_t canale, uint8_t programma, int64_t battute = 4) {
    TArrayEventi t;
    t.push_back(Programma(0, canale, programma));
    for (int64_t b = 0; b < battute; ++b) AggiungiNota(t, b * kBattuta, 960, canale, 60, 90);
    return t;
}

TEST(PuliziaBendStile, CasiDeiBend) {
    struct Caso {
        const char* nome;
        uint8_t programma;
        std::vector<std::pair<int64_t, int32_t>> bend;
        int32_t stile;
        size_t restano;
    };
    const Caso casi[] = {
        {"flauto: bend largo solitario", 73, {{100, 14000}}, 4, 0},
        {"flauto: quattro bend entro un battito", 73, {{100, 14000}, {200, 14000}, {300, 9000}, {400, 8192}}, 4, 4},
        {"flauto: bend stretto solitario", 73, {{100, 9000}}, 4, 1},
        {"pianoforte perde tutto", 0, {{100, 9000}, {200, 8192}}, 4, 0},
        {"violino li tiene", 40, {{100, 9000}, {200, 8192}}, 2, 2},
        {"violino con stile -1", 40, {{100, 9000}}, -1, 1},
    };
    for (const Caso& x : casi) {
        CartellaTest c;
        TArrayEventi t = Strumento(0, x.programma);
        for (const auto& [tick, valore] : x.bend) t.push_back(Bend(tick, 0, valore));
        const TEsito e = Trasforma(c, {t}, Scelta(x.stile, true, false, false));
        ASSERT_TRUE(e.riuscito) << x.nome << e.rapporto;
        EXPECT_EQ(Valori(e.midi, 0xE0, 0).size(), x.restano) << x.nome;
    }
}

TEST(TrasformaStileBase, BassoDelloShuffleDiventaFinger) {
    CartellaTest c;
    TArrayEventi t = Strumento(2, 36);
    t.push_back(Programma(kBattuta, 2, 38));
    t.push_back(Programma(2 * kBattuta, 2, 0));
    t.push_back(Bend(100, 2, 9000));
    const TEsito e = Trasforma(c, {t}, Scelta(3, true, false, false));
    ASSERT_TRUE(e.riuscito);
    EXPECT_EQ(e.programmi[2], 33);
    EXPECT_EQ(Valori(e.midi, 0xC0, 2), (std::vector<int32_t>{33, 33, 0}));
    EXPECT_TRUE(Valori(e.midi, 0xE0, 2).empty());
    EXPECT_EQ(e.rapporto, "Arrangiamento:\n- Canale 3: -> basso finger\n");
}

TEST(TrasformaStileBase, RockBluesSoloArrangiamentoRiscriveSenzaRapporto) {
    CartellaTest c;
    const TEsito e = Trasforma(c, {Strumento(0, 29)}, Scelta(4, true, false, false));
    ASSERT_TRUE(e.riuscito);
    EXPECT_EQ(e.rapporto, "");
    EXPECT_EQ(Valori(e.midi, 0x90, 0), (std::vector<int32_t>{90, 90, 90, 90}));
    for (int32_t p : e.programmi) {
        EXPECT_EQ(p, -1);
    }
}

TEST(TrasformaStileBase, StileMenoUnoSoloRigaDiProduzione) {
    CartellaTest c;
    const TEsito e = Trasforma(c, {Strumento(0, 0)}, Scelta(-1, true, true, true));
    ASSERT_TRUE(e.riuscito);
    EXPECT_EQ(
        e.rapporto,
        "Produzione: suono piu' caldo, compressione morbida, riverbero piu' presente, sfumata finale (applicata nel "
        "preascolto e nell'MP3).\n");
}

TEST(TrasformaStileBase, LettoreEFileMancante) {
    CartellaTest c;
    TProgrammiCanali p;
    std::string r;
    EXPECT_FALSE(TrasformaStileBase(c.file("no.mid"), c.file("s.mid"), Scelta(2, true, true, true), p, r));
    EXPECT_EQ(r, "File MIDI non trovato.");
    ScriviFile(c.file("smpte.mid"), FileMidi(0, 1, 0xE728, {ChunkTraccia({0x00, 0xFF, 0x2F, 0x00})}));
    EXPECT_FALSE(TrasformaStileBase(c.file("smpte.mid"), c.file("s.mid"), Scelta(2, true, true, true), p, r));
    EXPECT_EQ(r, "MIDI con tempo SMPTE: non gestito.");
    EXPECT_FALSE(std::filesystem::exists(c.file("s.mid")));
}

TEST(TrasformaStileBase, PopVeloceCopiaOCrescendo) {
    CartellaTest c;
    const TEsito copia = Trasforma(c, {Strumento(0, 0)}, Scelta(1, true, false, true));
    ASSERT_TRUE(copia.riuscito);
    EXPECT_EQ(copia.rapporto, "Pop veloce: arrangiamento e interpretazione della guida invariati.");
    const TEsito crescendo = Trasforma(c, {Strumento(0, 0)}, Scelta(1, true, true, true));
    ASSERT_TRUE(crescendo.riuscito);
    EXPECT_EQ(crescendo.rapporto.rfind("Pop veloce: arrangiamento invariato. Interpretazione: crescendo dinamico", 0),
              0u);
}

// Twelve bars of piano and drums with a crash on every bar.
std::vector<TArrayEventi> BranoBand(int64_t battute = 12) {
    TArrayEventi piano = Strumento(0, 0, battute), batteria;
    piano.insert(piano.begin(), Tempo(0, 500000));
    for (int64_t b = 0; b < battute; ++b) {
        AggiungiNota(batteria, b * kBattuta, 120, 9, 36, 100);
        AggiungiNota(batteria, b * kBattuta + 480, 120, 9, 49, 100);
    }
    return {piano, batteria};
}

TEST(InterpretazioneStili, NumeriDelRapporto) {
    struct Caso {
        int32_t stile, intensita;
        std::vector<std::string> righe;
    };
    const Caso casi[] = {
        {2, 70, {"Interpretazione: batteria piu' leggera (-10%), rallentando sulle ultime 2 battute (+10%)."}},
        {2, 100, {"Interpretazione: batteria piu' leggera (-15%), rallentando sulle ultime 2 battute (+15%)."}},
        {0,
         70,
         {"Interpretazione: rubato di frase (+-3%, frasi da 4 battute).",
          "Interpretazione: dinamica raccolta, batteria piu' leggera (-21%), rallentando sulle ultime 2 battute "
          "(+15%)."}},
        {0,
         100,
         {"Interpretazione: rubato di frase (+-5%, frasi da 4 battute).",
          "Interpretazione: dinamica raccolta, batteria piu' leggera (-30%), rallentando sulle ultime 2 battute "
          "(+22%)."}},
        {0, 0, {"Interpretazione: dinamica raccolta."}},
        {2, 0, {"Interpretazione: batteria piu' leggera (-0%)."}},
    };
    for (const Caso& x : casi) {
        CartellaTest c;
        const TEsito e = Trasforma(c, BranoBand(), Scelta(x.stile, false, true, false, x.intensita));
        ASSERT_TRUE(e.riuscito);
        for (const std::string& r : x.righe)
            EXPECT_NE(e.rapporto.find(r + "\n"), std::string::npos) << x.stile << "/" << x.intensita << e.rapporto;
    }
}

TEST(InterpretazioneStili, BatteriaARiposoEIntensitaZero) {
    CartellaTest c;
    const TEsito blues = Trasforma(c, BranoBand(), Scelta(2, false, true, false, 0));
    ASSERT_TRUE(blues.riuscito);
    EXPECT_EQ(Valori(blues.midi, 0x90, 9).at(0), 100);  // kick: 100 x 1.0
    EXPECT_EQ(Valori(blues.midi, 0x90, 9).at(1), 85);   // crash: x 0.85
    const TEsito ballad = Trasforma(c, BranoBand(), Scelta(0, false, true, false, 0));
    ASSERT_TRUE(ballad.riuscito);
    EXPECT_EQ(Valori(ballad.midi, 0x90, 9).at(0), 105);
    EXPECT_EQ(Valori(ballad.midi, 0x90, 9).at(1), 80);
    EXPECT_EQ(Valori(ballad.midi, 0x90, 0).at(0), 90);
}

TEST(InterpretazioneStili, QuattroBattuteRallentanoSoloNellaBallad) {
    CartellaTest c;
    const TEsito blues = Trasforma(c, BranoBand(4), Scelta(2, false, true, false));
    EXPECT_NE(blues.rapporto.find("batteria piu' leggera (-10%).\n"), std::string::npos) << blues.rapporto;
    const TEsito ballad = Trasforma(c, BranoBand(4), Scelta(0, false, true, false));
    EXPECT_NE(ballad.rapporto.find("rallentando sulle ultime 2 battute (+15%)"), std::string::npos) << ballad.rapporto;
    // The last of the 17 ritardando points: 500000 x (1 + 0.22 x 0.7).
    uint32_t ultimo = 0;
    int64_t tick = -1;
    for (const TEvStile& e : ballad.midi.Tracce[0])
        if (e.ETempo() && e.Tick >= tick) {
            tick = e.Tick;
            ultimo = e.Tempo();
        }
    EXPECT_EQ(ultimo, 577000u);
    EXPECT_EQ(tick, 3 * kBattuta + 480);  // the last crash is the last note
}

TEST(InterpretazioneStili, RallentandoGiaPresenteLasciatoStare) {
    CartellaTest c;
    std::vector<TArrayEventi> brano = BranoBand();
    brano[0].push_back(Tempo(11 * kBattuta - 100, 545000));
    const TEsito e = Trasforma(c, brano, Scelta(2, false, true, false));
    EXPECT_NE(e.rapporto.find(", rallentando finale gia' presente nel MIDI (lasciato com'e').\n"), std::string::npos)
        << e.rapporto;
}

TEST(InterpretazioneStili, ShuffleSoloControllato) {
    CartellaTest c;
    TArrayEventi t = Strumento(0, 0);
    AggiungiNota(t, 240, 100, 0, 62, 90);
    AggiungiNota(t, 480 + 320, 100, 0, 62, 90);
    AggiungiNota(t, 960 + 320, 100, 0, 62, 90);
    const TEsito shuffle = Trasforma(c, {t}, Scelta(3, false, true, false, 0));
    EXPECT_NE(shuffle.rapporto.find("Interpretazione: il MIDI e' gia' in shuffle (2 contrattempi terzinati contro 1 "
                                    "dritti), ritmo lasciato com'e'.\n"),
              std::string::npos)
        << shuffle.rapporto;
    const TEsito vuoto = Trasforma(c, {Strumento(0, 0)}, Scelta(3, false, true, false, 0));
    EXPECT_NE(vuoto.rapporto.find("(0 contrattempi terzinati contro 0 dritti)"), std::string::npos);
}

TEST(TempoAlTick, TempoNulloNonDivide) {
    TLavoroStile l;
    l.Midi.Divisione = 480;
    l.MappaTempo = {{0, 0}, {960, 250000}};
    EXPECT_EQ(MsInTick(l, 10, 500), 480);  // a tempo of 0 reads as 500000
    EXPECT_EQ(MsInTick(l, 960, 500), 960);
    EXPECT_EQ(TempoAlTick(l, -1), 500000u);
    EXPECT_EQ(MedianaVelocity({10, 30, 20, 40}), 30);
    EXPECT_EQ(MedianaVelocity({}), 64);
}

}  // namespace
