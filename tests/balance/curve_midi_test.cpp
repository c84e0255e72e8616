#include "balance/curve_midi.h"

#include <gtest/gtest.h>

#include <cmath>

#include "midi/traccia_midi.h"
#include "support/canzone_prova.h"
#include "support/file_temp.h"

namespace {

using namespace canzone_prova;

// The events written into a song file and read back: the channel volumes as
// "tick:channel=value", the rest as Descrivi lines.
std::vector<std::string> LettiDalFile(TArrayEventi eventi, uint16_t divisione = 480) {
    CartellaTest cartella;
    const std::string nome = ScriviCanzone(cartella.file("export.mid"), {std::move(eventi)}, divisione);
    uint16_t letta = 0;
    TArrayEventi lista;
    EXPECT_TRUE(LeggiTutteTracceMidi(nome, letta, lista));
    OrdinaEventi(lista);
    std::vector<std::string> righe;
    for (const TEventoMidi& e : lista) {
        if (EFineTraccia(e)) continue;
        if (e.Tipo == 0xB0 && e.Dato1 == 7) {
            righe.push_back(std::to_string(e.Tick) + ":" + std::to_string(e.Canale) + "=" + std::to_string(e.Dato2));
        } else {
            righe.push_back(Descrivi(e));
        }
    }
    return righe;
}

TArrayEventi Numerati(TArrayEventi t) {
    for (size_t i = 0; i < t.size(); ++i) t[i].Ordine = static_cast<int32_t>(i);
    return t;
}

TEST(CurveRuoliMidi, FlatCurveAtTheTopWritesTwoVolumes) {
    TArrayEventi t = Numerati({Nota(480, 0, 60, 100), Spenta(960, 0, 60)});
    std::vector<TProfiloLoudness> curve(16);
    curve[0] = TProfiloLoudness(20, 0.0);
    ApplicaBilanciamentoRuoliMidi(t, 480, curve, std::vector<double>(16, 0.0));
    EXPECT_EQ(LettiDalFile(t), (std::vector<std::string>{"0:0=100", "480:0=100", "480:90.0.3C.64", "960:80.0.3C.00"}));
}

// 6 dB under the curve's top is a volume of round(100 x 10^(-6/40)) = 71, from window 5
// (0.5 s, tick 480); back at the top, 100 again. An existing volume is scaled where it stands.
TEST(CurveRuoliMidi, CurveFollowedInWindowSteps) {
    TArrayEventi t = Numerati({Controllo(0, 1, 7, 90), Nota(0, 1, 60, 100), Spenta(1440, 1, 60), Controllo(720, 1, 7, 120)});
    std::vector<TProfiloLoudness> curve(16);
    curve[1] = TProfiloLoudness(15, 0.0);
    for (size_t w = 5; w < 10; ++w) curve[1][w] = -6.0;
    ApplicaBilanciamentoRuoliMidi(t, 480, curve, {});
    EXPECT_EQ(LettiDalFile(t), (std::vector<std::string>{"0:1=90", "0:1=90", "0:90.1.3C.64", "480:1=64", "720:1=85",
                                                         "768:1=85", "960:1=120", "1440:80.1.3C.00"}));
    EXPECT_EQ(std::lround(100 * std::pow(10.0, -6.0 / 40.0)), 71);
}

// Gains are relative to the largest of every static gain and curve value: a +6 dB static gain
// on channel 2 turns channel 3's volume of 100 into 71. A volume of 0 stays 0; one that would
// round to 0 becomes 1. Channels without notes keep their controllers.
TEST(CurveRuoliMidi, StaticGainsAndLimits) {
    TArrayEventi t = Numerati({Nota(0, 2, 60, 100), Spenta(100, 2, 60), Controllo(0, 3, 7, 0), Nota(0, 3, 62, 100),
                               Spenta(100, 3, 62), Controllo(50, 3, 7, 1), Controllo(50, 5, 7, 2), Controllo(0, 4, 7, 99),
                               Controllo(0, 5, 7, 100), Nota(0, 5, 64, 100), Spenta(100, 5, 64)});
    std::vector<double> statici(16, 0.0);
    statici[2] = 6.0;
    statici[5] = -30.0;
    ApplicaBilanciamentoRuoliMidi(t, 480, {}, statici);
    EXPECT_EQ(LettiDalFile(t),
              (std::vector<std::string>{"0:2=100", "0:90.2.3C.64", "0:3=0", "0:90.3.3E.64", "0:4=99", "0:5=13",
                                        "0:90.5.40.64", "50:3=1", "50:5=1", "100:80.2.3C.00", "100:80.3.3E.00", "100:80.5.40.00"}));
}

// Window times become ticks through the tempo map: before the change at 1 s the first segment
// (500000 µs), after it the new tempo (one second is 480 ticks at 60 bpm).
TEST(CurveRuoliMidi, TempoMap) {
    TArrayEventi t = Numerati({Tempo(960, 1000000), Nota(0, 0, 60, 100), Spenta(2000, 0, 60)});
    std::vector<TProfiloLoudness> curve(1);
    curve[0] = TProfiloLoudness(20, 0.0);
    curve[0][5] = -3.0;
    curve[0][15] = -3.0;
    ApplicaBilanciamentoRuoliMidi(t, 480, curve, {});
    const std::vector<std::string> righe = LettiDalFile(t);
    const std::vector<std::string> attese = {"0:0=100", "0:0=100", "0:90.0.3C.64", "480:0=84", "576:0=100",
                                             "960:FF/51[0F4240]", "1200:0=84", "1248:0=100", "2000:80.0.3C.00"};
    EXPECT_EQ(righe, attese);
}

TEST(CurveRuoliMidi, TimecodeDivisionUntouched) {
    const TArrayEventi prima = Numerati({Nota(0, 0, 60, 100), Spenta(100, 0, 60)});
    for (uint16_t divisione : {uint16_t{0}, uint16_t{0xE728}}) {
        TArrayEventi t = prima;
        std::vector<TProfiloLoudness> curve(1, TProfiloLoudness(5, -6.0));
        ApplicaBilanciamentoRuoliMidi(t, divisione, curve, {});
        EXPECT_EQ(Descrivi(t), Descrivi(prima));
    }
}

}  // namespace
