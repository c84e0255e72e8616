/*
 * Checks pitch bends held as two seven-bit data bytes, the tracking of the bend range, and the
 * insertion of events into a track. Positions are written as 0 to 16383 and read back as signed
 * values around the centre, 8192. The range test feeds messages one by one to a running state, and
 * the last test shows how renumbered order keys leave room for an added event.
 */
#include "midi/tempo_bend.h"

#include <gtest/gtest.h>

#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

using midi_eventi::Bend;
using midi_eventi::Controllo;

TEST(TempoBend, BendValueWritingAndCentre) {
    TEventoMidi e = Bend(0, 3, 0, 0);
    EXPECT_EQ(ValoreBend(e), -8192);
    ScriviValoreBend(e, 16383);
    EXPECT_EQ(e.Dato1, 127);
    EXPECT_EQ(e.Dato2, 127);
    EXPECT_EQ(ValoreBend(e), 8191);
    // Position 15192 is 118 x 128 + 88, so Dato2 takes 118 and Dato1 88; less 8192 it reads back
    // as 7000.
    ScriviValoreBend(e, 8192 + 7000);
    EXPECT_EQ(ValoreBend(e), 7000);
    CentraBend(e);
    EXPECT_EQ(e.Dato1, 0);
    EXPECT_EQ(e.Dato2, 64);
    EXPECT_EQ(ValoreBend(e), 0);
}

TEST(TempoBend, BuiltBendCarriesItsPositionInSevenBitHalves) {
    const TEventoMidi e = EventoBend(480, 5, 8192 + 7000, -3);
    EXPECT_TRUE(EBend(e));
    EXPECT_EQ(e.Tick, 480);
    EXPECT_EQ(e.Canale, 5);
    EXPECT_EQ(e.Ordine, -3);
    EXPECT_EQ(ValoreBend(e), 7000);
    const TEventoMidi centro = EventoBend(0, 5, kCentroBend);
    EXPECT_EQ(centro.Dato1, 0);
    EXPECT_EQ(centro.Dato2, 64);
    EXPECT_EQ(centro.Ordine, 0);
}

TEST(TempoBend, RangeFollowsTheRegisteredParameterZero) {
    struct Caso {
        const char* nome;
        std::vector<TEventoMidi> eventi;
        bool nrpn;
        int32_t atteso;
    };
    // Controllers 101 and 100 at 0 select the bend range and controller 6 then sets it, so 12
    // replaces the default 2. Without that selection the data is ignored, as is a data value of 0.
    // With nrpn true, controller 98 drops the selection, and a later 101 and 100 make it anew.
    const std::vector<Caso> casi = {
        {"nothing", {}, false, 2},
        {"rpn 0 data 12", {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0), Controllo(0, 0, 6, 12)}, false, 12},
        {"data 0 ignored",
         {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0), Controllo(0, 0, 6, 7), Controllo(1, 0, 6, 0)}, false, 7},
        {"data without selection", {Controllo(0, 0, 6, 12)}, false, 2},
        {"other parameter", {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 1), Controllo(0, 0, 6, 12)}, false, 2},
        {"selection kept after data",
         {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0), Controllo(0, 0, 6, 5), Controllo(1, 0, 6, 9)}, false, 9},
        {"nrpn kept by default",
         {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0), Controllo(0, 0, 99, 1), Controllo(0, 0, 6, 12)}, false, 12},
        {"nrpn drops the selection",
         {Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0), Controllo(0, 0, 98, 1), Controllo(0, 0, 6, 12)}, true, 2},
        {"nrpn then rpn again",
         {Controllo(0, 0, 99, 1), Controllo(0, 0, 101, 0), Controllo(0, 0, 100, 0), Controllo(0, 0, 6, 12)}, true, 12},
        {"not a controller", {midi_eventi::MessaggioCanale(0, 0x90, 0, 101, 0),
                              midi_eventi::MessaggioCanale(0, 0x90, 0, 100, 0), Controllo(0, 0, 6, 12)}, false, 2},
    };
    for (const Caso& c : casi) {
        // Each case needs a fresh state, since a selection outlives the data that used it.
        TRangeBend range;
        range.AzzeraConNrpn = c.nrpn;
        for (const TEventoMidi& e : c.eventi) AggiornaRangeBend(range, e);
        EXPECT_EQ(range.Semitoni, c.atteso) << c.nome;
    }
}

TEST(TempoBend, RenumberingAndRebuildPlaceAddedEventsBeforeTheirNeighbour) {
    TArrayEventi traccia = {Nota(10, 0, 60, 100, 7), Bend(0, 0, 0, 64), Nota(10, 0, 62, 100, 3)};
    RinumeraOrdine(traccia);
    EXPECT_EQ(Descrivi(traccia), (std::vector<std::string>{Descrivi(Bend(0, 0, 0, 64)), Descrivi(Nota(10, 0, 62, 100)),
                                                            Descrivi(Nota(10, 0, 60, 100))}));
    // The text form leaves out the order key, so it is checked apart: the third event has 8, and 7
    // is free for one placed just before it.
    EXPECT_EQ(traccia[2].Ordine, 8);
    TEventoMidi aggiunto = Bend(10, 0, 0, 70);
    aggiunto.Ordine = traccia[2].Ordine - 1;
    // The flags go by position in the list: true drops the bend at tick 0, false keeps the two
    // notes, and the added bend falls between them by its key.
    RicostruisciTraccia(traccia, {true, false, false}, {aggiunto});
    EXPECT_EQ(Descrivi(traccia), (std::vector<std::string>{Descrivi(Nota(10, 0, 62, 100)), Descrivi(Bend(10, 0, 0, 70)),
                                                            Descrivi(Nota(10, 0, 60, 100))}));
}

}  // namespace
