// The guitar pitch-wheel correction, its end report and the bend context it judges against.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "analysis/interruttori_eco.h"
#include "settings/impostazioni_effettive.h"
#include "soundfonts/stato_config.h"
#include "midi/contesto_bend.h"
#include "midi/correttore_tipi.h"
#include "midi/ruota_chitarra.h"
#include "midi/stato_midi.h"
#include "midi/tempo_bend.h"
#include "support/file_temp.h"
#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

using midi_eventi::Controllo;
using midi_eventi::NotaOff;

constexpr int32_t kDivisione = 480;  // at 500000 us a beat, 288 ticks are 300 ms
// With no tempo entries the default of 500000 us a beat applies, so one tick lasts about 1.04 ms
// throughout these tests.
const TMappaTempo kMappa;

// Takes the bend as a signed distance from the centre, as the expectations are written, and adds
// the centre back because the event stores the unsigned 14-bit form.
TEventoMidi BendV(int64_t tick, int32_t valore, uint8_t canale = 0) {
    TEventoMidi e = midi_eventi::Bend(tick, canale, 0, 0);
    ScriviValoreBend(e, valore + kCentroBend);
    return e;
}

// The braces clear all channels first, so just the given one is switched on.
TCanaliPasso Solo(int canale) {
    TCanaliPasso c{};
    c[canale] = true;
    return c;
}

// Lists the signed bend values in track order, which shows removed and zeroed bends without regard
// to the notes around them.
std::vector<int32_t> ValoriBend(const TArrayEventi& t) {
    std::vector<int32_t> v;
    for (const TEventoMidi& e : t)
        if (EBend(e)) v.push_back(ValoreBend(e));
    return v;
}

struct TEsito {
    TArrayEventi Traccia;
    std::string Rapporto;
    int32_t Contatore = 0;
};

// Runs the correction on a track with channel 0 enabled. The bend context is shared by the whole
// process, so it is cleared before and after each test; a song left loaded would decide the
// clashes of the next one.
class RuotaChitarra : public ::testing::Test {
protected:
    void SetUp() override { ImpostaContestoBend(""); }
    void TearDown() override { ImpostaContestoBend(""); }

    // The track is one of the run's tracks, with the others after it.
    static TEsito Correggi(TArrayEventi traccia, bool sfz, std::vector<TArrayEventi> altre = {}) {
        // The list position becomes the order key, so events at the same tick keep the order in
        // which the test wrote them. The other tracks keep the keys they came with.
        for (size_t i = 0; i < traccia.size(); ++i) traccia[i].Ordine = static_cast<int32_t>(i);
        std::vector<TArrayEventi> tracce = {traccia};
        tracce.insert(tracce.end(), altre.begin(), altre.end());
        TEsito esito;
        // The track being corrected is an element of the list that is also passed as the run's
        // tracks, so the correction changes a list it can read at the same time. The result must
        // be taken from that element, not from the parameter.
        CorreggiWheelChitarra(tracce[0], Solo(0), kMappa, kDivisione, esito.Contatore, sfz, tracce, esito.Rapporto);
        esito.Traccia = tracce[0];
        return esito;
    }
};

TEST_F(RuotaChitarra, HeldBendSurvivesOnlyWhenHeld300Ms) {
    // A bend of 4096 is half of the 8192 range, so with the usual two semitones it peaks at 100
    // cents. Exactly 300 ms is already long enough.
    const TEsito tenuto = Correggi({BendV(0, 4096), BendV(288, 0)}, false);
    EXPECT_EQ(ValoriBend(tenuto.Traccia), (std::vector<int32_t>{4096, 0}));
    EXPECT_EQ(tenuto.Contatore, 0);
    EXPECT_EQ(tenuto.Rapporto,
              "\n  wheel chitarra ingresso: 2 eventi nella traccia, canali attivi: ch1"
              "\n  wheel chitarra ch1 0.00-0.30 s: picco 100 cent (range 2), tenuta 300 ms, alternanze 0, "
              "bend sul nuovo attacco 0, vibrato 0 -> MANTENUTO");

    // From 0 to 278 is 289.6 ms, reported as 290 and just too short. The whole gesture goes,
    // including the bend that returns to the centre, while the notes stay.
    const TEsito breve = Correggi({Nota(0, 0, 60, 100), BendV(0, 4096), BendV(278, 0), NotaOff(400, 0, 60)}, false);
    EXPECT_EQ(Descrivi(breve.Traccia), Descrivi(TArrayEventi{Nota(0, 0, 60, 100), NotaOff(400, 0, 60)}));
    EXPECT_EQ(breve.Contatore, 1);
    EXPECT_NE(breve.Rapporto.find("tenuta 290 ms, alternanze 0, bend sul nuovo attacco 0, vibrato 0 -> AZZERATO"),
              std::string::npos);
}

TEST_F(RuotaChitarra, WhatCountsAsAGesture) {
    struct Caso {
        const char* nome;
        TArrayEventi bend;
        std::vector<int32_t> atteso;
        int32_t contatore;
    };
    // A gesture runs from leaving the +-250 band to coming back into it. A peak of 2600 is 63
    // cents and goes although it lasts 400 ticks, or 417 ms; 3000 is 73 cents but goes because it
    // lasts only 104 ms. In the last case 300 ticks are 312 ms and stay, while the opposite
    // gesture of 10 ticks is removed on its own.
    const std::vector<Caso> casi = {
        {"inside +-250 is the centre", {BendV(0, 250), BendV(100, -250), BendV(500, 0)}, {250, -250, 0}, 0},
        {"a wobble under 65 cents goes, whatever its turns",
         {BendV(0, 2600), BendV(100, 1000), BendV(200, 2600), BendV(400, 0), BendV(800, 3000), BendV(900, 0)},
         {}, 2},
        {"still away from the centre at the last bend", {BendV(0, 4096), BendV(10, 3000)}, {4096, 3000}, 0},
        {"only the gestures that return go",
         {BendV(0, 3000), BendV(10, 0), BendV(20, 3000)}, {3000}, 1},
        {"two gestures of opposite sign",
         {BendV(0, 4096), BendV(300, 0), BendV(310, -4096), BendV(320, 0)}, {4096, 0}, 1},
    };
    for (const Caso& c : casi) {
        const TEsito e = Correggi(c.bend, false);
        EXPECT_EQ(ValoriBend(e.Traccia), c.atteso) << c.nome;
        EXPECT_EQ(e.Contatore, c.contatore) << c.nome;
    }
}

TEST_F(RuotaChitarra, ReportsAtMost40GesturesAndNoneUnder30Cents) {
    TArrayEventi t;
    // Half of these 50 gestures are too quiet to report. With the 45 loud ones that follow, 95 are
    // removed and 70 could be reported, but the report stops at 40.
    for (int i = 0; i < 50; ++i) {
        t.push_back(BendV(i * 100, i % 2 == 0 ? 8191 : 1000));  // 200 or 24 cents, short
        t.push_back(BendV(i * 100 + 10, 0));
    }
    for (int i = 0; i < 45; ++i) {
        t.push_back(BendV(10000 + i * 100, 8191));
        t.push_back(BendV(10000 + i * 100 + 10, 0));
    }
    const TEsito e = Correggi(t, false);
    const auto conta = [&](const std::string& testo) {
        size_t n = 0;
        for (size_t p = e.Rapporto.find(testo); p != std::string::npos; p = e.Rapporto.find(testo, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(conta("wheel chitarra ch1 "), 40u);
    // Quiet gestures must not use up report lines: among the first 40 gestures only 20 are loud,
    // so 40 loud lines show that the others were passed over.
    EXPECT_EQ(conta("picco 200 cent (range 2)"), 40u);
    // The counter covers the unreported gestures too, 50 + 45.
    EXPECT_EQ(e.Contatore, 95);
    EXPECT_TRUE(ValoriBend(e.Traccia).empty());
}

TEST_F(RuotaChitarra, SfzKeepsANarrowVibratoCrossingTheCentre) {
    // 15 cents each way; each crossing has one bend inside +-250 and takes 41.7 ms.
    const TArrayEventi vibrato = {BendV(0, 614),   BendV(20, 0),  BendV(40, -614), BendV(60, 0),
                                  BendV(80, 614),  BendV(100, 0), BendV(120, -614), BendV(140, 0),
                                  BendV(160, 0)};
    // The whole movement spans 160 ticks, under 167 ms, so it cannot survive as a held bend; the
    // quick alternation around the centre keeps it.
    const TEsito sfz = Correggi(vibrato, true);
    EXPECT_EQ(ValoriBend(sfz.Traccia), ValoriBend(vibrato));
    EXPECT_EQ(sfz.Contatore, 0);
    // Without SFZ every crossing ends a gesture, and each goes.
    EXPECT_TRUE(ValoriBend(Correggi(vibrato, false).Traccia) == (std::vector<int32_t>{0}));
    // A crossing slower than 70 ms ends the gesture.
    TArrayEventi lento = vibrato;
    // Moving everything from the fourth bend on stretches the first return crossing, from -614 at
    // 40 to 614 at 120, to 80 ticks or 83 ms. That splits the vibrato in two, and neither half is
    // kept.
    for (size_t i = 3; i < lento.size(); ++i) lento[i].Tick += 40;
    EXPECT_EQ(Correggi(lento, true).Contatore, 2);
}

TEST_F(RuotaChitarra, SfzLeavesAChannelWithItsOwnRangeAlone) {
    // Controllers 101 and 100 at 0 select the pitch-bend range and controller 6 sets it to 12
    // semitones. The peak is then 3000 / 8192 x 1200 = 439 cents, where the usual range would give
    // 73.
    const TArrayEventi t = {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0), Controllo(0, 0, 6, 12),
                            BendV(10, 3000), BendV(20, 0)};
    EXPECT_EQ(ValoriBend(Correggi(t, true).Traccia), (std::vector<int32_t>{3000, 0}));
    const TEsito senza = Correggi(t, false);
    EXPECT_TRUE(ValoriBend(senza.Traccia).empty());
    EXPECT_NE(senza.Rapporto.find("picco 439 cent (range 12)"), std::string::npos);
}

TEST_F(RuotaChitarra, SfzWholeToneBendBecomesRealNotes) {
    // A note of one second; a whole-tone bend rises at 100 and is held 400 ms.
    const TEsito e = Correggi({Nota(0, 0, 60, 100), BendV(100, 8191), BendV(484, 0), NotaOff(960, 0, 60)}, true);
    // The note is cut 12 ms after the rise, the bent pitch plays at 55 % until 12 ms after the
    // release, then the note comes back at its own pitch.
    EXPECT_EQ(Descrivi(e.Traccia), Descrivi(TArrayEventi{Nota(0, 0, 60, 100), BendV(100, 0), Nota(100, 0, 62, 55),
                                                         NotaOff(112, 0, 60), BendV(484, 0), Nota(484, 0, 60, 55),
                                                         NotaOff(496, 0, 62), NotaOff(960, 0, 60)}));
    // A bend turned into notes is not counted as removed, although its bend events now read 0.
    EXPECT_EQ(e.Contatore, 0);
    EXPECT_NE(e.Rapporto.find("picco 200 cent (range 2), tenuta 400 ms"), std::string::npos);
}

TEST_F(RuotaChitarra, SfzNoteStruckUnderTheBendIsJudgedByItsClashes) {
    // A note struck under a held whole-tone bend on channel 1; channel 2 sounds throughout.
    const auto sotto = [](uint8_t altra) {
        return TArrayEventi{Nota(0, 2, altra, 80), BendV(100, 8191), Nota(200, 0, 60, 100), BendV(484, 0),
                            NotaOff(600, 0, 60), NotaOff(2000, 2, altra)};
    };
    struct Caso {
        const char* nome;
        uint8_t altra;
        bool mantenuto;
    };
    // Bent the note plays 62: against 59 it fits better than 60, against 63 worse, against
    // 61 both clash.
    for (const Caso& c : {Caso{"better", 59, true}, Caso{"worse", 63, false}, Caso{"even", 61, false}}) {
        const TEsito e = Correggi(sotto(c.altra), true);
        // An even result is not enough to keep the bend: it must clash less than the plain note,
        // so 61 is treated like 63.
        EXPECT_EQ(e.Contatore, c.mantenuto ? 0 : 1) << c.nome;
        EXPECT_NE(e.Rapporto.find(c.mantenuto ? "bend sul nuovo attacco 0, vibrato 0 -> MANTENUTO"
                                              : "bend sul nuovo attacco 1, vibrato 0 -> AZZERATO"),
                  std::string::npos)
            << c.nome;
    }
    // Kept: the struck note takes the bent pitch until the release, then plays its own.
    const TEsito meglio = Correggi(sotto(59), true);
    // The struck note keeps its velocity of 100 at the bent pitch, while the note that returns at
    // the release is softer, at 55. The bends stay in the track but are set to 0, otherwise the
    // replaced pitch would be bent a second time.
    EXPECT_EQ(Descrivi(meglio.Traccia),
              Descrivi(TArrayEventi{Nota(0, 2, 59, 80), BendV(100, 0), Nota(200, 0, 62, 100), BendV(484, 0),
                                    NotaOff(484, 0, 62), Nota(484, 0, 60, 55), NotaOff(600, 0, 60),
                                    NotaOff(2000, 2, 59)}));
}

TEST_F(RuotaChitarra, BendContextDecidesTheClashesWhenLoaded) {
    // The run holds the guitar alone; the song also plays 59 on channel 2.
    CartellaTest cartella;
    const std::string brano = cartella.file("brano.mid");
    // The song file holds only the other instrument. The guitar is passed separately, and its
    // clashes are looked up in the loaded song.
    TArrayEventi tutta = {Nota(0, 2, 59, 80), NotaOff(2000, 2, 59)};
    ScriviFile(brano, midi_eventi::FileDiTracce(1, kDivisione, {tutta}));
    const TArrayEventi chitarra = {BendV(100, 8191), Nota(200, 0, 60, 100), BendV(484, 0), NotaOff(600, 0, 60)};
    EXPECT_EQ(Correggi(chitarra, true).Contatore, 1);  // nothing else sounds: an even clash
    ImpostaContestoBend(brano);
    // With 59 now sounding, plain 60 clashes and bent 62 does not, so the same track keeps its
    // bend.
    EXPECT_EQ(Correggi(chitarra, true).Contatore, 0);
}

TEST_F(RuotaChitarra, ContextReloadedWhileWorkersJudgeAgainstIt) {
    // Each run sees one whole context: the song with 59 (the bend kept) or without (removed).
    CartellaTest cartella;
    const std::string con = cartella.file("con.mid"), senza = cartella.file("senza.mid");
    ScriviFile(con, midi_eventi::FileDiTracce(1, kDivisione, {{Nota(0, 2, 59, 80), NotaOff(2000, 2, 59)}}));
    // Note 30 lies a semitone from neither 60 nor 62, in any octave, so this song gives an even
    // result and the bend is removed.
    ScriviFile(senza, midi_eventi::FileDiTracce(1, kDivisione, {{Nota(0, 2, 30, 80), NotaOff(2000, 2, 30)}}));
    const TArrayEventi chitarra = {BendV(100, 8191), Nota(200, 0, 60, 100), BendV(484, 0), NotaOff(600, 0, 60)};
    std::atomic<bool> fine = false;
    std::atomic<int> sbagliati = 0;
    std::vector<std::thread> lavori;
    for (int k = 0; k < 3; ++k)
        lavori.emplace_back([&] {
            // A worker cannot know which song is loaded at that moment, so both 0 and 1 are right
            // answers and only other counts are recorded as wrong.
            while (!fine)
                if (const int32_t c = Correggi(chitarra, true).Contatore; c != 0 && c != 1) ++sbagliati;
        });
    for (int i = 0; i < 200; ++i) ImpostaContestoBend(i % 2 == 0 ? con : senza);
    fine = true;
    // The threads use locals of this function by reference, so they must end before it returns;
    // joining also makes the error count final before it is read.
    for (std::thread& t : lavori) t.join();
    EXPECT_EQ(sbagliati, 0);
}

TEST_F(RuotaChitarra, SfzReattackThatClashesCutsTheBend) {
    // Note 60 re-struck 10 ms after its release, under the bend, while 63 sounds elsewhere.
    const TEsito e = Correggi({Nota(0, 2, 63, 80), Nota(0, 0, 60, 100), BendV(100, 8191), NotaOff(190, 0, 60),
                               Nota(200, 0, 60, 100), BendV(484, 0), NotaOff(600, 0, 60), NotaOff(2000, 2, 63)},
                              true);
    EXPECT_EQ(e.Contatore, 1);
    bool reset = false;
    // The reset belongs one tick before the new attack, 200 - 1 = 199, with its own order key, so
    // the wheel is back at the centre when the note starts.
    for (const TEventoMidi& ev : e.Traccia)
        if (EBend(ev) && ev.Tick == 199 && ev.Ordine == kOrdineResetWheel && ValoreBend(ev) == 0) reset = true;
    EXPECT_TRUE(reset);
    // The input had two bends; the inserted reset makes three, and none is left away from the
    // centre.
    EXPECT_EQ(ValoriBend(e.Traccia), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(RuotaChitarra, EndReportCountsEveryOffCentreBendAndListsTwelve) {
    TArrayEventi a, b;
    // One channel's bends are spread over two tracks, seven and six, so the report has to gather
    // them across tracks before it counts.
    for (int i = 0; i < 7; ++i) a.push_back(BendV(i * 480, 300 + i));
    for (int i = 7; i < 13; ++i) b.push_back(BendV(i * 480, -300 - i));
    // 250 still belongs to the centre band, so this bend raises neither the count nor the list.
    a.push_back(BendV(0, 250));
    b.push_back(BendV(0, 5000, 1));
    std::string rapporto;
    TCanaliPasso canali = Solo(0);
    // Channel 3 has no bends and still gets its line, as ch4. Channel 9, the drums, is enabled too
    // but must not appear in the report.
    canali[1] = canali[3] = canali[9] = true;
    RapportoWheelChitarra({a, b}, canali, kMappa, kDivisione, rapporto);
    // Thirteen bends are counted and twelve listed; the one left out is -312 at 6.00 s. At 480
    // ticks a beat the entries lie half a second apart.
    EXPECT_EQ(rapporto,
              "\n  wheel chitarra fine correzioni ch1: 13 eventi bend fuori centro (primi 12, secondi:valore su 8192):"
              " 0.00s:300 0.50s:301 1.00s:302 1.50s:303 2.00s:304 2.50s:305 3.00s:306 3.50s:-307 4.00s:-308"
              " 4.50s:-309 5.00s:-310 5.50s:-311"
              "\n  wheel chitarra fine correzioni ch2: 1 eventi bend fuori centro (primi 12, secondi:valore su 8192):"
              " 0.00s:5000"
              "\n  wheel chitarra fine correzioni ch4: nessun bend fuori centro");
}

TEST(SecondiDaTick, WalksTheTempoMap) {
    const TMappaTempo mappa{{480, 960}, {250000, 0}};  // a tempo of 0 changes nothing
    EXPECT_DOUBLE_EQ(SecondiDaTick(mappa, 480, 240), 0.25);
    // The first 480 ticks run at the default tempo and take 0.5 s; the next 960 run at 250000 us a
    // beat and take another 0.5 s. Had the 0 at tick 960 been applied, the last 480 would have
    // taken no time.
    EXPECT_DOUBLE_EQ(SecondiDaTick(mappa, 480, 1440), 1.0);
    // A division of 0 must not end in a division by zero; the result is the same as with 480 ticks
    // a beat.
    EXPECT_DOUBLE_EQ(SecondiDaTick(mappa, 0, 480), 0.5);
    EXPECT_DOUBLE_EQ(SecondiDaTick(TMappaTempo{}, 96, 96), 0.5);
}

// The counts must equal walking every event at or before the tick in list order.
TEST(NoteSuonanti, AgreeWithAWalkInListOrder) {
    // The fixed seed repeats the same events on each run, so a failure can be reproduced.
    std::mt19937 caso(7);
    std::vector<TArrayEventi> liste(3);
    for (TArrayEventi& l : liste) {
        int64_t tick = 0;
        for (int i = 0; i < 300; ++i) {
            tick += static_cast<int64_t>(caso() % 40) - (caso() % 10 == 0 ? 200 : 0);  // now and then back
            const uint8_t nota = static_cast<uint8_t>(60 + caso() % 3);
            const uint8_t canale = static_cast<uint8_t>(caso() % 2);
            // About a quarter of the note-ons carry velocity 0, which MIDI treats as a note-off.
            l.push_back(caso() % 2 ? Nota(tick, canale, nota, caso() % 4 ? 90 : 0) : NotaOff(tick, canale, nota));
        }
    }
    const TNoteSuonanti suonanti = ContaNoteSuonanti({liste[0], liste[1], liste[2]});
    // The range starts before the events and moves in steps of 7, so queries fall between events
    // as well as on them.
    for (int64_t t = -300; t < 3000; t += 7) {
        for (int canale = 0; canale < 2; ++canale) {
            for (int nota = 60; nota < 63; ++nota) {
                int32_t attese = 0;
                for (const TArrayEventi& l : liste)
                    for (const TEventoMidi& e : l) {
                        // Later events are skipped instead of ending the walk, because ticks
                        // sometimes go back and an earlier event may still follow.
                        if (e.Tick > t || e.Canale != canale || e.Dato1 != nota) continue;
                        if (e.Tipo == 0x90 && e.Dato2 > 0) ++attese;
                        else if (attese > 0) --attese;
                    }
                ASSERT_EQ(SuonanoAlTick(suonanti, canale, nota, t), attese) << t << " " << canale << " " << nota;
            }
        }
    }
}

TEST(NoteSuonanti, DissonancesAreSemitonesAwayOnOtherChannels) {
    const TArrayEventi eventi = {Nota(0, 1, 61, 90), Nota(0, 2, 71, 90), Nota(0, 9, 59, 90), Nota(0, 0, 59, 90),
                                 Nota(0, 3, 64, 90), Nota(10, 4, 49, 90)};
    const TNoteSuonanti s = ContaNoteSuonanti({eventi});
    // Around 60 (pitch class 0): 61 on ch2 and 71 (B) on ch3 clash; 59 on the drums and on
    // the pass's own channel do not; 64 is no semitone.
    EXPECT_EQ(DissonanzeAlTick(s, 0, 0, 60), 2);
    // Octaves do not matter: 48 has the same pitch class as 60, so 61 and 71 clash again. Note 49
    // starts at tick 10 and already counts at that tick.
    EXPECT_EQ(DissonanzeAlTick(s, 0, 10, 48), 3);   // 49 sounds too by now
    EXPECT_EQ(DissonanzeAlTick(s, 0, 10, 62), 2);   // 61 and 49 (C#)
    EXPECT_EQ(DissonanzeAlTick(s, 0, 10, 63), 1);   // 64
}

// ---- Bend context -----------------------------------------------------------------------

TEST(ContestoBend, LoadsTheSongOnceUntilItChanges) {
    CartellaTest cartella;
    const std::string brano = cartella.file("brano.mid");
    ScriviFile(brano, midi_eventi::FileDiTracce(1, 480, {{Nota(0, 1, 60, 90), FineTraccia(10)},
                                                          {Nota(5, 2, 64, 90), FineTraccia(20)}}));
    ImpostaContestoBend(brano);
    // Holds on to the context as loaded now, to compare it with what later loads return.
    const auto primo = ContestoBend();
    // Track after track, in file order.
    EXPECT_EQ(Descrivi(*primo), Descrivi(TArrayEventi{Nota(0, 1, 60, 90), FineTraccia(10), Nota(5, 2, 64, 90),
                                                      FineTraccia(20)}));
    // Rewritten with the same age: not read again.
    const auto eta = std::filesystem::last_write_time(brano);
    ScriviFile(brano, midi_eventi::FileDiTracce(1, 480, {{Nota(0, 3, 62, 90)}}));
    // Putting the old time back leaves changed content under the same name and age, which shows
    // that the content itself is not examined.
    std::filesystem::last_write_time(brano, eta);
    ImpostaContestoBend(brano);
    // Compares the handles and not the events, so the very same loaded object must still be in
    // place.
    EXPECT_EQ(ContestoBend(), primo);
    // Saved again: read again; a copy taken earlier stays as it was.
    std::filesystem::last_write_time(brano, eta + std::chrono::seconds(2));
    ImpostaContestoBend(brano);
    EXPECT_EQ(Descrivi(*ContestoBend()), Descrivi(TArrayEventi{Nota(0, 3, 62, 90)}));
    // A reload replaces the context and does not edit it, so whoever took it earlier can go on
    // reading its four events.
    EXPECT_EQ(primo->size(), 4u);
    ImpostaContestoBend("");
    EXPECT_TRUE(ContestoBend()->empty());
}

TEST(ContestoBend, UnreadableFilesLeaveItEmpty) {
    CartellaTest cartella;
    const std::string buono = cartella.file("buono.mid");
    ScriviFile(buono, midi_eventi::FileDiTracce(1, 480, {{Nota(0, 1, 60, 90)}}));
    const std::string corto = cartella.file("corto.mid");
    ScriviFile(corto, Bytes{'M', 'T', 'h', 'd', 0, 0});
    const std::string altro = cartella.file("altro.mid");
    // The header is complete and well formed apart from its tag, unlike the previous file, which
    // breaks off inside the length field.
    ScriviFile(altro, Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 1, 0, 1, 1, 0xE0});
    for (const std::string& nome : {corto, altro, cartella.file("manca.mid")}) {
        // A good song is loaded first each time, so an empty context afterwards shows that the
        // failed load dropped it and did not keep the old one.
        ImpostaContestoBend(buono);
        ASSERT_EQ(ContestoBend()->size(), 1u);
        ImpostaContestoBend(nome);
        EXPECT_TRUE(ContestoBend()->empty()) << nome;
    }
    // A header announcing more tracks than the file holds: the tracks that are there.
    Bytes tronco = midi_eventi::FileDiTracce(1, 480, {{Nota(0, 1, 60, 90)}});
    // Byte 11 is the low byte of the header's track count, so the file now announces three tracks
    // and holds one.
    tronco[11] = 3;
    const std::string nomeTronco = cartella.file("tronco.mid");
    ScriviFile(nomeTronco, tronco);
    ImpostaContestoBend(nomeTronco);
    EXPECT_EQ(ContestoBend()->size(), 1u);
    ImpostaContestoBend("");
}

TEST(ContestoBend, LoadedWithTheEffectiveSettingsOfASong) {
    // The loader publishes switches of several modules; they go back to their defaults after.
    struct TRipristino {
        // A destructor restores the shared state even if an assertion or an exception leaves the
        // test early.
        ~TRipristino() {
            ReimpostaStatoMidiCorrector();
            InterruttoriEco() = {};
            StatoConfigManager = {};
            AzzeraBilanciaLivelli();
        }
    } ripristino;
    CartellaTest cartella;
    const std::string brano = cartella.file("brano.mid");
    ScriviFile(brano, midi_eventi::FileDiTracce(1, 480, {{Nota(0, 1, 60, 90), NotaOff(480, 1, 60)}}));
    ImpostaContestoBend("");
    // The settings file does not exist, so these calls also rely on the loader carrying on without
    // one. With false as the last argument the song is named but not loaded into the context.
    CaricaImpostazioniEffettive(cartella.file("manca.ini"), brano, false);
    EXPECT_TRUE(ContestoBend()->empty());
    CaricaImpostazioniEffettive(cartella.file("manca.ini"), brano, true);
    EXPECT_EQ(ContestoBend()->size(), 2u);
    // Asking for the context without a song name clears it, so the two events loaded just before
    // must be gone.
    CaricaImpostazioniEffettive(cartella.file("manca.ini"), "", true);
    EXPECT_TRUE(ContestoBend()->empty());
    ImpostaContestoBend("");
}

}  // namespace
