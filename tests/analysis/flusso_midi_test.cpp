/*
 * Feeds hand-written track bodies to the event reader and checks where reading stops and how an
 * event classifies itself. One reader and one event object are reused from call to call, so
 * running status has to carry over between reads.
 */
#include "analysis/flusso_midi.h"

#include <gtest/gtest.h>

#include "support/midi_builder.h"

namespace {

// The deltas of the events read before the body ends or a read fails.
std::vector<uint32_t> Delta(const Bytes& corpo) {
    TLettoreFlusso lettore{corpo};
    TEventoFlusso e;
    std::vector<uint32_t> delta;
    while (lettore.Leggi(e)) delta.push_back(e.Delta);
    return delta;
}

TEST(LettoreFlusso, QuantitiesOfMoreThanFourBytesEndTheTrack) {
    // Four bytes of seven bits give the largest delta, 0x0FFFFFFF; a fifth byte makes the read
    // fail, and the events before it are kept.
    EXPECT_EQ(Delta({0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40, 0x00, 0x3E, 0x00}),
              (std::vector<uint32_t>{0x0FFFFFFF, 0}));
    EXPECT_EQ(Delta({0x00, 0x90, 0x3C, 0x40, 0x81, 0x80, 0x80, 0x80, 0x00, 0x3E, 0x00}), (std::vector<uint32_t>{0}));
    EXPECT_EQ(Delta({0x00, 0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00}), (std::vector<uint32_t>{}));  // a meta's length
    EXPECT_EQ(Delta({0x00, 0x90, 0x3C, 0x40, 0x81}), (std::vector<uint32_t>{0}));  // cut inside a delta
}

TEST(LettoreFlusso, EventsAnswerThroughTheirStatusByte) {
    const Bytes corpo = {0x00, 0x93, 0x3C, 0x40, 0x00, 0x3C, 0x00, 0x00, 0xB3, 0x07, 0x64, 0x00, 0xFF, 0x2F, 0x00};
    TLettoreFlusso lettore{corpo};
    TEventoFlusso e;
    ASSERT_TRUE(lettore.Leggi(e));
    EXPECT_TRUE(e.ENotaOn());
    EXPECT_EQ(e.Canale(), 3);
    ASSERT_TRUE(lettore.Leggi(e));
    EXPECT_TRUE(e.ENotaOff()) << "running status, velocity 0";
    ASSERT_TRUE(lettore.Leggi(e));
    EXPECT_TRUE(e.EControllo(7));
    EXPECT_EQ(e.Tipo(), 0xB0);
    ASSERT_TRUE(lettore.Leggi(e));
    EXPECT_TRUE(e.EFineTraccia());
    // A meta event's type must not pass for a controller number: 0x2F here is end of track, not
    // controller 47.
    EXPECT_FALSE(e.ENotaOn() || e.ENotaOff() || e.EControllo(0x2F));
}

}  // namespace
