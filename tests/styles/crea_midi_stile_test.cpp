#include "styles/crea_midi_stile.h"

#include <gtest/gtest.h>

#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "styles/brani_stile.h"
#include "styles/pulizia_stile.h"
#include "support/file_temp.h"

namespace {

using namespace brani_stile;

TSceltaStile Genere(int32_t stile, bool arrangiamento = true) {
    TSceltaStile s;
    s.Stile = stile;
    s.Arrangiamento = arrangiamento;
    return s;
}

TArrayEventi Parte(uint8_t canale, uint8_t programma, int32_t note, int64_t passo, int64_t durata, uint8_t velocita,
                   uint8_t altezza = 60) {
    TArrayEventi t;
    t.push_back(Programma(0, canale, programma));
    for (int32_t n = 0; n < note; ++n) AggiungiNota(t, n * passo, durata, canale, altezza, velocita);
    return t;
}

std::vector<uint8_t> Byte(const std::string& p) {
    std::vector<uint8_t> b;
    platform::LeggiFileBinario(p, b);
    return b;
}

TEST(CreaMidiStileGenerico, NienteDaCambiareCopiaEsatta) {
    CartellaTest c;
    const std::string s = ScriviCanzone(c.file("s.mid"), {Parte(0, 0, 8, 480, 400, 90)});
    TProgrammiCanali p;
    std::string r;
    ASSERT_TRUE(CreaMidiStile(s, c.file("d/funk.mid"), Genere(5), p, r));
    EXPECT_EQ(r,
              "Arrangiamento: gli strumenti del brano sono gia' adatti, nessuna modifica.\n"
              "Interpretazione: nessuna modifica separata per questo stile.\n"
              "Produzione: profilo Funk (applicata nel preascolto e nell'MP3).\n");
    EXPECT_EQ(Byte(c.file("d/funk.mid")), Byte(s));
    TSceltaStile senza = Genere(7, false);
    senza.Interpretazione = false;
    ASSERT_TRUE(CreaMidiStile(s, c.file("disco.mid"), senza, p, r));
    EXPECT_EQ(r, "Produzione: profilo Disco (applicata nel preascolto e nell'MP3).\n");
}

TEST(CreaMidiStileGenerico, BassoSinteticoEStiliNonValidi) {
    CartellaTest c;
    const std::string s = ScriviCanzone(c.file("s.mid"), {Parte(1, 38, 8, 480, 400, 90)});
    TProgrammiCanali p;
    std::string r;
    ASSERT_TRUE(CreaMidiStile(s, c.file("h.mid"), Genere(12), p, r));
    EXPECT_EQ(p[1], 33);
    EXPECT_NE(r.find("Arrangiamento: basso sintetico sostituito con basso elettrico;"), std::string::npos) << r;
    TCanaliInfoArray info;
    AnalizzaMidiCanali(c.file("h.mid"), info);
    EXPECT_EQ(info[1].Programma, 33);
    for (int32_t stile : {4, 16}) {
        EXPECT_FALSE(CreaMidiStileGenerico(s, c.file("x.mid"), Genere(stile), p, r));
        EXPECT_EQ(r, "Stile non valido.");
    }
    EXPECT_FALSE(CreaMidiStile(c.file("manca.mid"), c.file("x.mid"), Genere(9), p, r));
    EXPECT_EQ(r, "Impossibile creare il MIDI con stile.");
    EXPECT_FALSE(std::filesystem::exists(c.file("x.mid")));
}

struct TPulita {
    bool riscritto = false;
    std::string rapporto;
    TArrayEventi eventi;
    uint16_t formato = 0, tracce = 0;
};

TPulita Pulisci(CartellaTest& c, const std::vector<TArrayEventi>& brano) {
    TPulita p;
    const std::string f = ScriviCanzone(c.file("p.mid"), brano);
    TCanaliInfoArray info;
    AnalizzaMidiCanali(f, info);
    p.riscritto = PuliziaStile(f, info, p.rapporto);
    uint16_t divisione = 0;
    LeggiTutteTracceMidi(f, divisione, p.eventi);
    OrdinaEventi(p.eventi);
    const std::vector<uint8_t> b = Byte(f);
    p.formato = static_cast<uint16_t>(b[8] << 8 | b[9]);
    p.tracce = static_cast<uint16_t>(b[10] << 8 | b[11]);
    return p;
}

size_t Conta(const TArrayEventi& e, int32_t canale, bool (*regola)(const TEventoMidi&)) {
    return static_cast<size_t>(
        std::count_if(e.begin(), e.end(), [&](const TEventoMidi& x) { return x.DelCanale(canale) && regola(x); }));
}

bool NotaOn(const TEventoMidi& e) {
    return e.ENotaOn();
}
bool NonNota(const TEventoMidi& e) {
    return !e.ENota();
}

TEST(PuliziaStile, CanaleMutoEChitarraOmbra) {
    CartellaTest c;
    TArrayEventi muto = Parte(0, 0, 10, 480, 400, 4);
    muto.push_back(Controllo(0, 0, 7, 100));
    const TPulita p = Pulisci(c, {muto, Parte(2, 27, 20, 480, 400, 90, 64), Parte(3, 27, 20, 480, 400, 90, 71)});
    ASSERT_TRUE(p.riscritto);
    EXPECT_EQ(
        p.rapporto,
        "Pulizia: tolto il canale 1 (muto nel MIDI originale, velocity media < 5).\n"
        "Pulizia: chitarra del canale 4 affianca quella del canale 3 (0% di note uguali, stesso strumento): fa da "
        "ombra, volume al 60%.\n");
    EXPECT_EQ(Conta(p.eventi, 0, NotaOn), 0u);
    EXPECT_EQ(Conta(p.eventi, 0, NonNota), 2u);  // its program and volume stay
    for (const TEventoMidi& e : p.eventi)
        if (e.DelCanale(3) && e.ENotaOn()) {
            EXPECT_EQ(e.Dato2, 54);
        }
    EXPECT_EQ(p.formato, 0);
    EXPECT_EQ(p.tracce, 1);
}

TEST(PuliziaStile, NoteCortePiuLungheECoriBrevi) {
    CartellaTest c;
    TArrayEventi ottoni = Parte(0, 61, 4, 120, 38, 90);      // 40 ms stabs at 120 bpm
    TArrayEventi coro = Parte(1, 52, 12, 960, 192, 80, 55);  // 200 ms
    TArrayEventi archi = Parte(2, 48, 2, 100, 20, 80, 50);   // the next note 100 ticks on
    archi.push_back(Tempo(0, 500000));
    const TPulita p = Pulisci(c, {ottoni, coro, archi});
    ASSERT_TRUE(p.riscritto);
    EXPECT_NE(p.rapporto.find("Pulizia: allungate 6 note troppo corte"), std::string::npos) << p.rapporto;
    EXPECT_NE(p.rapporto.find("Pulizia: tolte 12 note brevi dei cori (sotto 260 ms"), std::string::npos);
    auto fine = [&](int32_t canale, int64_t inizio) {
        for (const TEventoMidi& e : p.eventi)
            if (e.DelCanale(canale) && e.ENotaOff() && e.Tick > inizio) return e.Tick - inizio;
        return int64_t{-1};
    };
    EXPECT_EQ(fine(0, 0), 67);  // 70 ms of a staccato brass
    EXPECT_EQ(fine(2, 0), 99);  // one tick before the next note of that pitch
    EXPECT_EQ(Conta(p.eventi, 1, NotaOn), 0u);
}

TEST(PuliziaStile, ImpulsiDiBendDeiFiati) {
    struct Caso {
        const char* nome;
        int64_t ritorno;
        bool registro;
        bool tolto;
    };
    const Caso casi[] = {{"ritorno in 50 ms", 48, false, true},
                         {"con il registro del bend", 48, true, false},
                         {"ritorno in 100 ms", 96, false, false}};
    for (const Caso& x : casi) {
        CartellaTest c;
        TArrayEventi tromba;
        tromba.push_back(Programma(0, 0, 56));
        AggiungiNota(tromba, 0, 4 * 960, 0, 60, 90);
        tromba.push_back(Messaggio(960, 0xE0, 0, 127, 127));
        tromba.push_back(Messaggio(960 + x.ritorno, 0xE0, 0, 0, 64));
        if (x.registro) tromba.push_back(Controllo(10, 0, 101, 0));
        const TPulita p = Pulisci(c, {tromba});
        EXPECT_EQ(p.riscritto, x.tolto) << x.nome << p.rapporto;
        if (x.tolto) {
            EXPECT_NE(p.rapporto.find("Pulizia: tolti 1 impulsi anomali di pitch bend"), std::string::npos);
        }
    }
}

TEST(PuliziaStile, CoriPiattiEStacchiRiverberati) {
    CartellaTest c;
    TArrayEventi coro = Parte(1, 53, 12, 960, 800, 110, 84);
    coro.push_back(Controllo(0, 1, 64, 127));
    TArrayEventi hit = Parte(2, 55, 4, 960, 800, 90);
    hit.push_back(Controllo(0, 2, 91, 100));
    const TPulita p = Pulisci(c, {coro, hit});
    ASSERT_TRUE(p.riscritto);
    EXPECT_NE(p.rapporto.find("coro del canale 2 con velocity piatta e alta: volume al 75%."), std::string::npos);
    EXPECT_NE(p.rapporto.find("riportate un'ottava sotto (25 eventi)."), std::string::npos) << p.rapporto;
    EXPECT_NE(p.rapporto.find("limitato a 60 (1 eventi)."), std::string::npos);
    for (const TEventoMidi& e : p.eventi) {
        if (e.DelCanale(1) && e.ENota()) {
            EXPECT_EQ(e.Dato1, 72);
        }
        if (e.DelCanale(1) && e.ENotaOn()) {
            EXPECT_EQ(e.Dato2, 82);  // 110 x 0.75, ties to even
        }
        EXPECT_FALSE(e.DelCanale(1) && e.EControllo(64));
        if (e.DelCanale(2) && e.EControllo(91)) {
            EXPECT_EQ(e.Dato2, 60);
        }
    }
}

TEST(PuliziaStile, PredicatiSuListeCostruite) {
    TArrayEventi e = {Tempo(0, 250000), Nota(0, 0, 60, 90), Messaggio(480, 0x80, 0, 60, 0)};
    EXPECT_DOUBLE_EQ(DurataMs(e, 0, 480, 480), 250.0);
    EXPECT_DOUBLE_EQ(DurataMs(e, 480, 0, 480), 0.0);
    EXPECT_DOUBLE_EQ(DurataMs({Tempo(0, 0)}, 0, 480, 480), 500.0);
    EXPECT_EQ(ValorePitchBend(Messaggio(0, 0xE0, 0, 0, 64)), 8192);
    EXPECT_FALSE(NotaStaccataLocale(e, {2, -1, -1}, 2, {0}, 1, 480, 61));  // 250 ms is no staccato
    EXPECT_FALSE(BendImpulsivoAnomalo(e, {2, -1, -1}, 2, 1, 480));
}

}  // namespace
