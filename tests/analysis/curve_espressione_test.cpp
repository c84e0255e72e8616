#include "analysis/curve_espressione.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <span>

#include "analysis/gradini_piano.h"
#include "midi/traccia_midi.h"
#include "platform/casuale.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

namespace me = midi_eventi;

std::vector<uint8_t> Corpo(TArrayEventi eventi) {
    for (size_t i = 0; i < eventi.size(); ++i) eventi[i].Ordine = static_cast<int32_t>(i);
    std::vector<uint8_t> corpo;
    ScriviTraccia(corpo, eventi);
    return corpo;
}

TArrayEventi Eventi(const std::vector<uint8_t>& corpo) {
    TArrayEventi eventi;
    LeggiTraccia(std::span<const uint8_t>(corpo), eventi);
    return eventi;
}

// The controller events of one number in the body, as (tick, value).
std::vector<std::array<int64_t, 2>> Controlli(const std::vector<uint8_t>& corpo, uint8_t numero) {
    std::vector<std::array<int64_t, 2>> valori;
    for (const TEventoMidi& e : Eventi(corpo))
        if (e.Tipo == 0xB0 && e.Dato1 == numero) valori.push_back({e.Tick, e.Dato2});
    return valori;
}

int64_t FineNota(const std::vector<uint8_t>& corpo, uint8_t nota) {
    for (const TEventoMidi& e : Eventi(corpo))
        if (e.Tipo == 0x80 && e.Dato1 == nota) return e.Tick;
    return -1;
}

TEST(EstendiFineNote, HoldsNotesIntoWhatFollowsWithinThePedalBoundaries) {
    const TConfiniPedale nessuno{};
    // A staccato note before a long rest grows by a sixth of a beat, one 40 ticks before the
    // next note by half the gap, the last note by the step.
    std::vector<uint8_t> corpo = Corpo({Nota(0, 0, 60, 90), me::NotaOff(100, 0, 60), Nota(2000, 0, 62, 90),
                                        me::NotaOff(2100, 0, 62), Nota(2140, 0, 64, 90), me::NotaOff(2300, 0, 64),
                                        FineTraccia(2300)});
    ASSERT_TRUE(EstendiFineNote(corpo, 480, 6, 0, nessuno));
    EXPECT_EQ(FineNota(corpo, 60), 180);
    EXPECT_EQ(FineNota(corpo, 62), 2120);
    EXPECT_EQ(FineNota(corpo, 64), 2380);
    EXPECT_EQ(Eventi(corpo).back().Tick, 2380);  // the end of track stays last

    // A sustain change right after the note-off stops the note one tick before it.
    TConfiniPedale pedale{};
    AggiungiConfinePedale(pedale, 0, 64, 150);
    corpo = Corpo({Nota(0, 0, 60, 90), me::NotaOff(100, 0, 60), FineTraccia(100)});
    ASSERT_TRUE(EstendiFineNote(corpo, 480, 6, 0, pedale));
    EXPECT_EQ(FineNota(corpo, 60), 149);

    // Notes struck under program 120 are never extended, whatever the caller's program.
    corpo = Corpo({me::Programma(0, 0, 120), Nota(0, 0, 60, 90), me::NotaOff(100, 0, 60), me::Programma(200, 0, 24),
                   Nota(300, 0, 62, 90), me::NotaOff(400, 0, 62), FineTraccia(400)});
    ASSERT_TRUE(EstendiFineNote(corpo, 480, 6, 25, nessuno));
    EXPECT_EQ(FineNota(corpo, 60), 100);
    EXPECT_EQ(FineNota(corpo, 62), 480);
    std::vector<uint8_t> vuoto;
    EXPECT_FALSE(EstendiFineNote(vuoto, 480, 6, 0, nessuno));
}

TEST(PortamentoArchi, SlidesBetweenCloseNotesAFourthApart) {
    std::vector<uint8_t> corpo = Corpo({Nota(0, 3, 60, 90), me::NotaOff(400, 3, 60), Nota(460, 3, 65, 90),
                                        me::NotaOff(800, 3, 65), Nota(860, 3, 77, 90), me::NotaOff(900, 3, 77),
                                        Nota(961, 3, 76, 90), me::NotaOff(1000, 3, 76), FineTraccia(1000)});
    ASSERT_TRUE(PortamentoArchi(corpo, 480, 60, 7, 30));
    EXPECT_EQ(Controlli(corpo, 5), (std::vector<std::array<int64_t, 2>>{{459, 30}}));
    EXPECT_EQ(Controlli(corpo, 65), (std::vector<std::array<int64_t, 2>>{{459, 127}, {462, 0}}));
    const std::vector<std::string> righe = Descrivi(Eventi(corpo));
    EXPECT_EQ(std::vector<std::string>(righe.begin() + 2, righe.begin() + 6),
              (std::vector<std::string>{"459:B0.3.05.1E", "459:B0.3.41.7F", "460:90.3.41.5A", "462:B0.3.41.00"}));
    // An octave leap, or a gap of 61 ticks: nothing to add, the body stays.
    corpo = Corpo({Nota(0, 3, 60, 90), me::NotaOff(400, 3, 60), Nota(460, 3, 72, 90), me::NotaOff(800, 3, 72),
                   Nota(861, 3, 70, 90), me::NotaOff(900, 3, 70), FineTraccia(900)});
    const std::vector<uint8_t> prima = corpo;
    EXPECT_FALSE(PortamentoArchi(corpo, 480, 60, 7, 30));
    EXPECT_EQ(corpo, prima);
}

TEST(GonfiaVibratoArchi, AQuarterNoteSwellsFluttersAndGetsADelayedVibrato) {
    platform::ImpostaSeme(7);
    std::vector<uint8_t> corpo = Corpo({Nota(480, 0, 67, 90), me::NotaOff(960, 0, 67), FineTraccia(960)});
    ASSERT_TRUE(GonfiaVibratoArchi(corpo, 480, 480, 10, 30, 2, 3, 90, 110));
    const auto espressione = Controlli(corpo, 11);
    // 25 swell points from 481 to 640, 15 flutter points every 30 ticks, 90 at the end.
    ASSERT_EQ(espressione.size(), 25u + 15u + 1u);
    EXPECT_EQ(espressione.front(), (std::array<int64_t, 2>{481, 90}));
    EXPECT_NE(std::find(espressione.begin(), espressione.end(), std::array<int64_t, 2>{640, 110}), espressione.end());
    EXPECT_EQ(espressione.back(), (std::array<int64_t, 2>{960, 90}));
    for (const auto& [tick, valore] : espressione) {
        if ((tick - 480) % 30 != 0 || tick <= 640 || tick == 960) continue;
        EXPECT_GE(valore, 95);
        EXPECT_LE(valore, 105);
    }
    // A period of 230 ticks from 320 ticks into the note until 423, a point every 14 ticks.
    std::vector<std::array<int64_t, 2>> vibrato;
    for (int64_t t = 800; t < 903; t += 14)
        vibrato.push_back({t, 30 + static_cast<int64_t>(std::nearbyint(10 * std::sin(2 * std::numbers::pi * (t - 800) / 230.0)))});
    vibrato.push_back({960, 30});
    EXPECT_EQ(Controlli(corpo, 1), vibrato);

    // The same seed draws the same flutter.
    platform::ImpostaSeme(7);
    std::vector<uint8_t> ancora = Corpo({Nota(480, 0, 67, 90), me::NotaOff(960, 0, 67), FineTraccia(960)});
    GonfiaVibratoArchi(ancora, 480, 480, 10, 30, 2, 3, 90, 110);
    EXPECT_EQ(ancora, corpo);
}

TEST(GonfiaVibratoArchi, WrittenExpressionIsRespected) {
    // A note with expression of its own is left alone; a short one too.
    std::vector<uint8_t> corpo = Corpo({Nota(0, 0, 67, 90), me::Controllo(200, 0, 11, 100), me::NotaOff(480, 0, 67),
                                        Nota(500, 0, 69, 90), me::NotaOff(979, 0, 69), FineTraccia(979)});
    EXPECT_FALSE(GonfiaVibratoArchi(corpo, 480, 480, 10, 30, 2, 3, 90, 110));
    // A note that ends where the part's written diminuendo begins: no expression 90 there.
    TArrayEventi eventi = {Nota(0, 0, 67, 90), me::NotaOff(960, 0, 67)};
    for (int i = 0; i < 8; ++i) eventi.push_back(me::Controllo(960 + i * 150, 0, 11, static_cast<uint8_t>(120 - 11 * i)));
    eventi.push_back(FineTraccia(2100));
    corpo = Corpo(eventi);
    ASSERT_TRUE(GonfiaVibratoArchi(corpo, 480, 480, 10, 30, 2, 3, 90, 110));
    const auto espressione = Controlli(corpo, 11);
    EXPECT_EQ(std::count_if(espressione.begin(), espressione.end(), [](const auto& v) { return v[0] == 960; }), 1);
    EXPECT_EQ(Controlli(corpo, 1).back(), (std::array<int64_t, 2>{960, 30}));
}

TEST(GradiniPiano, ADropOfEightBeatsIsLetDownGradually) {
    TNotePianoRacc note;
    for (int i = 0; i < 16; ++i) note.push_back({i * 480, 90});
    for (int i = 16; i < 24; ++i) note.push_back({i * 480, 60});
    for (int i = 24; i < 32; ++i) note.push_back({i * 480, 90});
    TGradiniPianoRacc gradini;
    int64_t finestra = -1;
    ASSERT_EQ(CostruisciGradiniPiano(note, 480, 15, gradini, finestra), 1);
    EXPECT_EQ(finestra, 3840);
    EXPECT_EQ(gradini[0].Tick, 7680);
    EXPECT_EQ(gradini[0].Spinta, 28);  // 90 - 60 less k = 2
    EXPECT_EQ(gradini[0].Tetto, 90);
    EXPECT_EQ(ApplicaGradiniPiano(gradini, finestra, 7680, 60), 88);
    EXPECT_EQ(ApplicaGradiniPiano(gradini, finestra, 9600, 60), 74);
    EXPECT_EQ(ApplicaGradiniPiano(gradini, finestra, 11040, 60), 64);
    EXPECT_EQ(ApplicaGradiniPiano(gradini, finestra, 7680, 89), 90);   // never above the level before
    EXPECT_EQ(ApplicaGradiniPiano(gradini, finestra, 7680, 100), 100);  // never lowered
    EXPECT_EQ(ApplicaGradiniPiano(gradini, finestra, 11520, 60), 60);   // past the window
    note.resize(7);
    EXPECT_EQ(CostruisciGradiniPiano(note, 480, 15, gradini, finestra), 0);
    EXPECT_EQ(finestra, 0);
    EXPECT_EQ(PercentileRacc({}, 0.5), 0);
    EXPECT_EQ(PercentileRacc({5, 1, 3, 2}, 0.5), 3);  // index trunc(1.5 + 0.5) = 2
}

}  // namespace
