/*
 * Checks how a MIDI event is classified, built and read back. A parameterised table puts each of
 * its events through the same predicates, and the tests after it cover the builders, the
 * status-byte helpers, the tempo and end-of-track metas, and the clearing of text metas. Events
 * have public fields, so several tests build a valid event and then overwrite Tipo to get a near
 * miss that differs in that one field. The tests share no state and can run in any order.
 */
#include "midi/evento_midi.h"

#include <gtest/gtest.h>

#include "support/midi_builder.h"
#include "support/midi_eventi.h"

namespace {

using midi_eventi::MessaggioCanale;

// One event with the answers it must give. There is no field for ENota or DelCanale, because the
// test derives both from these flags.
struct CasoEvento {
    const char* nome;
    TEventoMidi evento;
    bool canale, on, off, volume;
};

// Builds a system message that still has a channel and two data bytes set, as if left over from a
// channel message. With canale 3 the event holds the very number DelCanale(3) looks for, so a
// false answer must come from the type.
TEventoMidi Sistema(uint8_t tipo, uint8_t canale) {
    TEventoMidi e = MessaggioCanale(0, tipo, canale, 0x3C, 0x40);
    e.Dati = {0x7E, 0xF7};
    return e;
}

class ClassificaEvento : public ::testing::TestWithParam<CasoEvento> {};

TEST_P(ClassificaEvento, AnswersEveryPredicate) {
    const CasoEvento& c = GetParam();
    EXPECT_EQ(c.evento.EMessaggioCanale(), c.canale);
    EXPECT_EQ(c.evento.ENotaOn(), c.on);
    EXPECT_EQ(c.evento.ENotaOff(), c.off);
    EXPECT_EQ(c.evento.ENota(), c.on || c.off);
    EXPECT_EQ(c.evento.EControllo(7), c.volume);
    // A matching number is not enough: the event must be a channel message too. The SysEx row has
    // Canale 3 and must still answer false.
    EXPECT_EQ(c.evento.DelCanale(3), c.canale && c.evento.Canale == 3);
}

// Note rows turn on velocity: 0x90 with velocity 1 is a note-on, with 0 a note-off, while 0x80 is
// a note-off at 0x40 as well. Channel 16 is one past the last valid channel, 15, and so is no
// channel message. The program row carries 7 as its first data byte, the number EControllo(7)
// tests, to show that the type is compared as well. The names become part of the test names, so
// they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ClassificaEvento,
    ::testing::Values(
        CasoEvento{"NoteOn", Nota(0, 3, 0x3C, 1), true, true, false, false},
        CasoEvento{"NoteOnWithVelocityZeroIsOff", Nota(0, 3, 0x3C, 0), true, false, true, false},
        CasoEvento{"NoteOffWhateverItsVelocity", MessaggioCanale(0, 0x80, 3, 0x3C, 0x40), true, false, true, false},
        CasoEvento{"Volume", MessaggioCanale(0, 0xB0, 3, 7, 100), true, false, false, true},
        CasoEvento{"OtherController", MessaggioCanale(0, 0xB0, 3, 11, 100), true, false, false, false},
        CasoEvento{"KeyPressureIsNoNote", MessaggioCanale(0, 0xA0, 3, 0x3C, 0x40), true, false, false, false},
        CasoEvento{"ChannelOutOfRange", MessaggioCanale(0, 0x90, 16, 0x3C, 0x40), false, false, false, false},
        CasoEvento{"SysExKeepsNoChannel", Sistema(0xF0, 3), false, false, false, false},
        CasoEvento{"MetaKeepsNoChannel", Meta(0, 0x51, {0x07, 0xA1, 0x20}), false, false, false, false},
        CasoEvento{"EmptyEvent", TEventoMidi{}, false, false, false, false},
        CasoEvento{"BuiltNoteOn", EventoNota(0, 3, 0x3C, 1), true, true, false, false},
        CasoEvento{"BuiltNoteOffKeepsItsReleaseVelocity", EventoNotaOff(0, 3, 0x3C, 64), true, false, true, false},
        CasoEvento{"BuiltVolume", EventoControllo(0, 3, 7, 100), true, false, false, true},
        CasoEvento{"BuiltProgramIsNoController", EventoProgramma(0, 3, 7), true, false, false, false}),
    [](const auto& caso) { return std::string(caso.param.nome); });

// Each builder puts its arguments where a file's bytes would put them.
TEST(CostruisciEvento, FillsTheFieldsOfItsMessage) {
    struct Caso {
        const char* nome;
        TEventoMidi evento;
        uint8_t tipo, dato1, dato2;
    };
    // The rows share tick 480, channel 5 and order -3, so the loop can check these as constants. A
    // program change has a single data byte, hence the expected 0 for the second.
    const Caso casi[] = {
        {"note", EventoNota(480, 5, 60, 90, -3), 0x90, 60, 90},
        {"note off", EventoNotaOff(480, 5, 60, 40, -3), 0x80, 60, 40},
        {"controller", EventoControllo(480, 5, 11, 70, -3), 0xB0, 11, 70},
        {"program", EventoProgramma(480, 5, 33, -3), 0xC0, 33, 0},
        {"bend", EventoCanale(480, 0xE0, 5, 0, 64, -3), 0xE0, 0, 64},
    };
    for (const Caso& c : casi) {
        const TEventoMidi& e = c.evento;
        EXPECT_EQ(e.Tick, 480) << c.nome;
        EXPECT_EQ(e.Tipo, c.tipo) << c.nome;
        EXPECT_EQ(e.Canale, 5) << c.nome;
        EXPECT_EQ(e.Dato1, c.dato1) << c.nome;
        EXPECT_EQ(e.Dato2, c.dato2) << c.nome;
        EXPECT_EQ(e.Ordine, -3) << c.nome;
        EXPECT_EQ(e.TipoMeta, 0) << c.nome;
        EXPECT_TRUE(e.Dati.empty()) << c.nome;
    }
    EXPECT_EQ(EventoNotaOff(0, 5, 60).Dato2, 0) << "a note-off releases at velocity 0 unless told";
    // The order argument is optional and defaults to 0.
    EXPECT_EQ(EventoControllo(0, 5, 7, 100).Ordine, 0);
}

// A meta event carries its type and bytes and no channel message's fields; the end of a
// track is the meta that EFineTraccia finds, with no bytes.
TEST(CostruisciEvento, MetaConTipoEDati) {
    const TEventoMidi tempo = EventoMeta(960, 0x51, {0x07, 0xA1, 0x20}, -5);
    EXPECT_EQ(tempo.Tick, 960);
    EXPECT_EQ(tempo.Tipo, 0xFF);
    EXPECT_EQ(tempo.TipoMeta, 0x51);
    EXPECT_EQ(tempo.Dati, (std::vector<uint8_t>{0x07, 0xA1, 0x20}));
    EXPECT_EQ(tempo.Ordine, -5);
    EXPECT_EQ(tempo.Canale + tempo.Dato1 + tempo.Dato2, 0);
    // 0x7FFFFFFF is the largest signed 32-bit value, so a narrower order field would fail the
    // check below.
    const TEventoMidi fine = EventoFineTraccia(1920, 0x7FFFFFFF);
    EXPECT_TRUE(EFineTraccia(fine));
    EXPECT_EQ(fine.Tick, 1920);
    EXPECT_EQ(fine.Ordine, 0x7FFFFFFF);
    EXPECT_TRUE(fine.Dati.empty());
}

TEST(StatoMidi, SplitsTypeAndChannel) {
    // The high four bits give the type and the low four the channel: 0x9A is 0x90 on channel 10,
    // counted from 0.
    EXPECT_EQ(TipoStato(0x9A), 0x90);
    EXPECT_EQ(CanaleStato(0x9A), 0x0A);
    // The four checks stand on both sides of each limit: channel statuses run from 0x80 to 0xEF.
    // Below them lie data bytes, above them system messages.
    EXPECT_FALSE(EStatoCanale(0x7F));
    EXPECT_TRUE(EStatoCanale(0x80));
    EXPECT_TRUE(EStatoCanale(0xEF));
    EXPECT_FALSE(EStatoCanale(0xF0));
}

TEST(StatoMidi, NotesFromStatusBytesWithOrWithoutChannel) {
    // Lowest, middle and highest channel, so that a comparison with the bare 0x90 or 0x80 would
    // fail on the last two.
    for (const uint8_t canale : {0x00, 0x09, 0x0F}) {
        const auto on = static_cast<uint8_t>(0x90 | canale), off = static_cast<uint8_t>(0x80 | canale);
        EXPECT_TRUE(EStatoNotaOn(on, 1)) << int{canale};
        EXPECT_FALSE(EStatoNotaOn(on, 0)) << int{canale};
        EXPECT_TRUE(EStatoNotaOff(on, 0)) << int{canale};
        EXPECT_FALSE(EStatoNotaOff(on, 1)) << int{canale};
        EXPECT_TRUE(EStatoNotaOff(off, 0x40)) << int{canale};
        EXPECT_FALSE(EStatoNotaOn(off, 0x40)) << int{canale};
    }
    // Each of these is neither 0x80 nor 0x90 once its low four bits are dropped. The velocities
    // are the ones that would make a 0x90 status a note-on (0x40) and a note-off (0).
    for (const uint8_t altro : {0x10, 0xA0, 0xF0, 0xF9, 0xFF}) {
        EXPECT_FALSE(EStatoNotaOn(altro, 0x40)) << int{altro};
        EXPECT_FALSE(EStatoNotaOff(altro, 0)) << int{altro};
    }
}

TEST(MetaMidi, TempoNeedsThreeBytesAndReadsThemBigEndian) {
    EXPECT_TRUE(Meta(0, 0x51, {0x07, 0xA1, 0x20}).ETempo());
    // 0x07 x 65536 + 0xA1 x 256 + 0x20 = 458752 + 41216 + 32 = 500000 microseconds per quarter
    // note, which is 120 beats per minute.
    EXPECT_EQ(Meta(0, 0x51, {0x07, 0xA1, 0x20}).MicrosecondiQuarto(), 500000u);
    EXPECT_EQ(Meta(0, 0x51, {0xFF, 0xFF, 0xFF, 0x01}).MicrosecondiQuarto(), 0xFFFFFFu);  // extra bytes ignored
    // The first three bytes give a tempo of 0, yet the event still counts as a tempo: ETempo does
    // not judge the value, so a caller that divides by it must check for 0.
    EXPECT_TRUE(Meta(0, 0x51, {0, 0, 0, 9}).ETempo());
    EXPECT_FALSE(Meta(0, 0x51, {0x07, 0xA1}).ETempo());
    EXPECT_FALSE(Meta(0, 0x58, {4, 2, 24, 8}).ETempo());
    // Type 0x51 and the three bytes stay in place, so the status byte alone makes the answer
    // false.
    TEventoMidi sysex = Meta(0, 0x51, {0x07, 0xA1, 0x20});
    sysex.Tipo = 0xF0;
    EXPECT_FALSE(sysex.ETempo());
    EXPECT_EQ(MicrosecondiQuartoTempo(0x0F, 0x42, 0x40), 1000000u);
}

TEST(MetaMidi, EndOfTrackIsTheMetaOfItsType) {
    EXPECT_TRUE(EFineTraccia(FineTraccia(5)));
    EXPECT_TRUE(FineTraccia(5).EMeta(kMetaFineTraccia));
    EXPECT_FALSE(EFineTraccia(Meta(5, 0x2E, {})));
    // TipoMeta still holds the end-of-track type. It has a meaning only when Tipo is 0xFF.
    TEventoMidi sysex = FineTraccia(5);
    sysex.Tipo = 0xF7;
    EXPECT_FALSE(EFineTraccia(sysex));
}

// A copy kept for its notes and timing drops the words of the text-like metas, and nothing
// else: tempo, signature, SysEx and channel messages stay as they were.
TEST(MetaMidi, SvuotaTestiMetaSoloITesti) {
    TEventoMidi sysex = Meta(0, 0x00, {0x41, 0x10, 0xF7});
    sysex.Tipo = 0xF0;
    // The four text metas come first, because the loop below tells them from the rest by index. A
    // new text event must go among them and the limit of 4 must grow with it.
    TArrayEventi eventi{Meta(0, 0x01, {'a', 'b'}), Meta(0, 0x03, {'N'}), Meta(0, 0x05, {'l', 'a'}),
                        Meta(0, 0x0F, {'x'}), Meta(0, 0x51, {0x07, 0xA1, 0x20}), Meta(0, 0x58, {4, 2, 24, 8}),
                        Meta(0, 0x7F, {1, 2}), sysex, MessaggioCanale(0, 0x90, 1, 60, 100), FineTraccia(9)};
    const TArrayEventi prima = eventi;
    SvuotaTestiMeta(eventi);
    // Stops the test if the sizes differ, since the loop reads both arrays at the same index.
    ASSERT_EQ(eventi.size(), prima.size());
    for (size_t i = 0; i < eventi.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(eventi[i].Tick, prima[i].Tick);
        EXPECT_EQ(eventi[i].TipoMeta, prima[i].TipoMeta);
        EXPECT_EQ(eventi[i].Dato1, prima[i].Dato1);
        EXPECT_EQ(eventi[i].Dati, i < 4 ? std::vector<uint8_t>{} : prima[i].Dati);
    }
}

// Channels are stored from 0, so MIDI channel 10 is index 9.
TEST(CanaleBatteria, IsMidiChannelTen) { EXPECT_EQ(kCanaleBatteria + 1, 10); }

}  // namespace
