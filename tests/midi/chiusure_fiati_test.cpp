/*
 * Checks the pass that shapes the end of wind phrases by writing an expression curve (CC11) under
 * the last note. A common phrase is run through the pass, and the resulting CC11 events, the
 * marker left in the track and the report line are compared. The decision to close a phrase is
 * asked of a hook held in a global state, which the fixture resets around each test. The remaining
 * cases show what keeps a phrase from being closed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/correttore_tipi.h"
#include "midi/stato_midi.h"
#include "support/corsa_correttore.h"
#include "support/midi_builder.h"
#include "support/note_traccia.h"

namespace {

using namespace note_traccia;
using corsa_correttore::Corsa;
using corsa_correttore::Programma;

bool Sempre(int32_t, double) { return true; }
bool Mai(int32_t, double) { return false; }

// Outside the state that the fixture resets, so a test using it has to empty it first.
std::vector<std::pair<int32_t, double>> g_domande;
bool Annota(int32_t canale, double secondi) {
    g_domande.emplace_back(canale, secondi);
    return true;
}

class ChiusureFiati : public testing::Test {
protected:
    // Hooks and muted channel live in a global state; resetting both before and after keeps one
    // test's settings from reaching the next.
    void SetUp() override { ReimpostaStatoMidiCorrector(); }
    void TearDown() override { ReimpostaStatoMidiCorrector(); }
};

// 120 bpm, 480 per quarter (0.96 ticks per ms), CC11 100 from the start: three notes of 90,
// 85 and 88, a last note of 600 ms at 80 from 720 to 1296, a rest of one second and a short
// note that ends the song.
std::vector<TEventoMidi> Frase(uint8_t canale, uint8_t programma) {
    std::vector<TEventoMidi> e{Programma(canale, programma), Cc(0, canale, 11, 100)};
    Suona(e, 0, 200, canale, 60, 90);
    Suona(e, 240, 440, canale, 62, 85);
    Suona(e, 480, 680, canale, 64, 88);
    Suona(e, 720, 1296, canale, 65, 80);
    Suona(e, 2256, 2456, canale, 67, 90);
    return e;
}

struct TCC11Letto {
    int64_t Tick;
    int Valore;
    bool operator==(const TCC11Letto&) const = default;
};

// Lets a failed comparison print tick and value instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const TCC11Letto& c) { return os << "{" << c.Tick << ": " << c.Valore << "}"; }

std::vector<TCC11Letto> CC11(const TArrayEventi& t, uint8_t canale) {
    std::vector<TCC11Letto> v;
    for (const TEventoMidi& e : t)
        if (e.Tipo == 0xB0 && e.Dato1 == 11 && e.Canale == canale) v.push_back({e.Tick, e.Dato2});
    return v;
}

bool HaMarcatore(const TArrayEventi& t) {
    // The whole payload of the sequencer-specific meta event must equal this text, so it has to
    // change together with what the pass writes.
    const std::string m = "ZOR_WIND_END_V3_RUOLO";
    for (const TEventoMidi& e : t)
        if (e.Tipo == 0xFF && e.TipoMeta == 0x7F && std::string(e.Dati.begin(), e.Dati.end()) == m) return true;
    return false;
}

TEST_F(ChiusureFiati, FraseDelFlauto) {
    StatoMidiCorrector.HookIntenzioneFiati = Sempre;
    TCorsaCorrettore c = Corsa({Frase(0, 73)});
    ChiusureFrasiFiati(c);
    const std::vector<int> valori{100, 97, 93, 90, 87, 84, 87, 89, 91, 93, 95, 97, 98,
                                  99,  100, 100, 100, 100, 100, 100, 100, 100, 89, 62, 37};
    std::vector<TCC11Letto> attesi{{0, 100}};
    // The curve starts 288 ticks, or 300 ms, before the note-off at 1296 and has a value every 12
    // ticks, 12.5 ms. The 24th falls at 1284; the next step would land on the note-off itself, so
    // the last value goes one tick before it.
    for (int k = 0; k < 24; ++k) attesi.push_back({1008 + 12 * k, valori[k]});
    attesi.push_back({1295, valori[24]});
    attesi.push_back({2256, 100});  // back to the level before the closure, just before the note
    EXPECT_EQ(CC11(c.Tracce[0], 0), attesi);
    const TArrayEventi& t = c.Tracce[0];
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        // The restored level has to come directly before the note-on of the same tick, or the new
        // note would begin at the closing value of 37.
        if (t[i].Tipo == 0xB0 && t[i].Tick == 2256) {
            EXPECT_EQ(t[i + 1].Tipo, 0x90);
        }
    }
    EXPECT_TRUE(HaMarcatore(t));
    EXPECT_EQ(c.Rapporto, "chiusure fiati ch1: 1 applicate su 2 terminali, preparazione/accento/rilascio rapido; ");
}

TEST_F(ChiusureFiati, DomandaAlRuoloUnDecimoPrima) {
    StatoMidiCorrector.HookIntenzioneFiati = Annota;
    g_domande.clear();
    TCorsaCorrettore c = Corsa({Frase(2, 73)});
    ChiusureFrasiFiati(c);
    // Both phrase ends are put to the hook, with the channel counted from 0 although the report
    // counts from 1. The time is 0.1 s before the note ends: 1296 ticks at 960 a second are 1.35
    // s, so the question is for 1.25 s.
    ASSERT_EQ(g_domande.size(), 2u);
    EXPECT_EQ(g_domande[0].first, 2);
    EXPECT_NEAR(g_domande[0].second, 1296 / 960.0 - 0.1, 1e-5);
    EXPECT_NEAR(g_domande[1].second, 2456 / 960.0 - 0.1, 1e-5);
}

// The reset state has no hook: the phrase ends are still counted and reported, but none is closed.
TEST_F(ChiusureFiati, SenzaHookSoloConteggio) {
    TCorsaCorrettore c = Corsa({Frase(0, 73)});
    ChiusureFrasiFiati(c);
    EXPECT_EQ(CC11(c.Tracce[0], 0).size(), 1u);
    EXPECT_FALSE(HaMarcatore(c.Tracce[0]));
    EXPECT_EQ(c.Rapporto, "chiusure fiati ch1: 0 applicate su 2 terminali, preparazione/accento/rilascio rapido; ");
}

struct TCasoSenzaChiusura {
    const char* Nome;
    uint8_t Programma;
    std::vector<TEventoMidi> Extra;
    int32_t Terminali;  // phrase ends counted on channel 1 (0: no report line at all)
};

class SenzaChiusura : public ChiusureFiati, public testing::WithParamInterface<TCasoSenzaChiusura> {};

TEST_P(SenzaChiusura, NienteScritto) {
    StatoMidiCorrector.HookIntenzioneFiati = Sempre;
    StatoMidiCorrector.GuidaMutata2 = 5;
    // The case for the muted guide is picked by name and moves the phrase to channel 5, the one
    // set as muted above; the other cases play on channel 0. The conversion to std::string makes
    // this a comparison of text and not of pointers.
    std::vector<TEventoMidi> e = Frase(GetParam().Nome == std::string("GuidaMutata") ? 5 : 0, GetParam().Programma);
    e.insert(e.end(), GetParam().Extra.begin(), GetParam().Extra.end());
    TCorsaCorrettore c = Corsa({e});
    // Counted beforehand because some cases bring CC11 events of their own.
    const size_t prima = CC11(c.Tracce[0], 0).size();
    ChiusureFrasiFiati(c);
    EXPECT_EQ(CC11(c.Tracce[0], 0).size(), prima);
    EXPECT_FALSE(HaMarcatore(c.Tracce[0]));
    const std::string riga = GetParam().Terminali == 0
                                 ? ""
                                 : "chiusure fiati ch1: 0 applicate su " + std::to_string(GetParam().Terminali) +
                                       " terminali, preparazione/accento/rilascio rapido; ";
    EXPECT_EQ(c.Rapporto, riga);
}

// The first three cases are wind phrases whose two ends are counted but not closed. In the last
// three the channel is not considered at all, so the expected report is empty.
INSTANTIATE_TEST_SUITE_P(
    Casi, SenzaChiusura,
    testing::Values(
        TCasoSenzaChiusura{"Pedale", 73, {Cc(700, 0, 64, 127)}, 2},
        // A falling curve already written in the last 300 ms: four events ending below half.
        TCasoSenzaChiusura{"CurvaGiaScritta", 73, {Cc(1100, 0, 11, 90), Cc(1150, 0, 11, 70), Cc(1200, 0, 11, 50),
                                                   Cc(1250, 0, 11, 40)}, 2},
        TCasoSenzaChiusura{"CC11Basso", 73, {Cc(600, 0, 11, 20)}, 2},
        TCasoSenzaChiusura{"GuidaMutata", 73, {}, 0},
        TCasoSenzaChiusura{"SyntLead", 81, {}, 0},
        TCasoSenzaChiusura{"Archi", 48, {}, 0}),
    [](const testing::TestParamInfo<TCasoSenzaChiusura>& p) { return std::string(p.param.Nome); });

// One extra note of the same channel on a second track is enough: the channel is neither closed
// nor reported.
TEST_F(ChiusureFiati, NoteSuDueTracceNiente) {
    StatoMidiCorrector.HookIntenzioneFiati = Sempre;
    std::vector<TEventoMidi> altra;
    Suona(altra, 3000, 3100, 0, 70);
    TCorsaCorrettore c = Corsa({Frase(0, 73), altra});
    ChiusureFrasiFiati(c);
    EXPECT_EQ(CC11(c.Tracce[0], 0).size(), 1u);
    EXPECT_EQ(c.Rapporto, "");
}

TEST_F(ChiusureFiati, FisarmonicaConLetteraM) {
    StatoMidiCorrector.HookIntenzioneFiati = Sempre;
    TCorsaCorrettore con = Corsa({Frase(0, 21)}, "M");
    ChiusureFrasiFiati(con);
    // The phrase's own CC11, the 25 values of the curve and the restored level make 27. Without
    // the letter M the accordion program is left alone.
    EXPECT_EQ(CC11(con.Tracce[0], 0).size(), 27u);
    TCorsaCorrettore senza = Corsa({Frase(0, 21)}, "FAVBCPRG");
    ChiusureFrasiFiati(senza);
    EXPECT_EQ(CC11(senza.Tracce[0], 0).size(), 1u);
}

TEST_F(ChiusureFiati, MarcatoreFermaLaSecondaVolta) {
    StatoMidiCorrector.HookIntenzioneFiati = Sempre;
    TCorsaCorrettore c = Corsa({Frase(0, 73)});
    ChiusureFrasiFiati(c);
    const TArrayEventi dopoPrima = c.Tracce[0];
    // Emptied so that the final check sees just what the second run adds, which must be nothing.
    c.Rapporto.clear();
    ChiusureFrasiFiati(c);
    EXPECT_EQ(Descrivi(c.Tracce[0]), Descrivi(dopoPrima));
    EXPECT_EQ(c.Rapporto, "");
}

TEST_F(ChiusureFiati, RifiutoDelRuolo) {
    StatoMidiCorrector.HookIntenzioneFiati = Mai;
    TCorsaCorrettore c = Corsa({Frase(0, 73)});
    ChiusureFrasiFiati(c);
    EXPECT_EQ(CC11(c.Tracce[0], 0).size(), 1u);
}

}  // namespace
