/*
 * Checks the reader of MIDI variable-length quantities, where each byte carries seven bits and a
 * set top bit means that another byte follows. A table drives one parameterised test through the
 * result, the value and the position for several byte limits. Two separate tests cover a start
 * inside the data and a 32-bit target.
 */
#include "midi/quantita_vlq.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct CasoVLQ {
    const char* nome;
    std::vector<uint8_t> byte;
    size_t massimo;
    TEsitoVLQ esito;
    // On failure this is what the bytes read so far add up to: 0x81 0x82 cut short gives 1 x 128 +
    // 2 = 0x82.
    uint64_t valore;
    size_t pos;  // where the reading stops
};

class LetturaVLQ : public ::testing::TestWithParam<CasoVLQ> {};

TEST_P(LetturaVLQ, GivesResultValueAndPosition) {
    const CasoVLQ& c = GetParam();
    size_t pos = 0;
    // A start value that no case expects shows that the reader overwrites it, even with no data,
    // where 0 must come back.
    uint64_t valore = 99;
    EXPECT_EQ(LeggiQuantitaVLQ(c.byte, pos, valore, c.massimo), c.esito);
    EXPECT_EQ(valore, c.valore);
    EXPECT_EQ(pos, c.pos);
}

// The limits are those of the readers: 4 bytes (the format's own), 5, and none.
INSTANTIATE_TEST_SUITE_P(
    CraftedBytes, LetturaVLQ,
    ::testing::Values(
        CasoVLQ{"OneByte", {0x00, 0x7F}, kByteVLQ, TEsitoVLQ::evLetta, 0, 1},
        CasoVLQ{"TwoBytes", {0x81, 0x00}, kByteVLQ, TEsitoVLQ::evLetta, 0x80, 2},
        CasoVLQ{"LargestOfFourBytes", {0xFF, 0xFF, 0xFF, 0x7F}, kByteVLQ, TEsitoVLQ::evLetta, 0x0FFFFFFF, 4},
        CasoVLQ{"FifthByteNotReadUnderFour", {0x81, 0x80, 0x80, 0x80, 0x00}, kByteVLQ, TEsitoVLQ::evLunga,
                uint64_t{1} << 21, 4},
        CasoVLQ{"FiveBytesUnderFive", {0x81, 0x80, 0x80, 0x80, 0x00}, 5, TEsitoVLQ::evLetta, uint64_t{1} << 28, 5},
        CasoVLQ{"FiveBytesWithoutLimit", {0x81, 0x80, 0x80, 0x80, 0x00}, kVLQSenzaLimite, TEsitoVLQ::evLetta,
                uint64_t{1} << 28, 5},
        CasoVLQ{"DataEndsInside", {0x81, 0x82}, kByteVLQ, TEsitoVLQ::evTroncata, 0x82, 2},
        CasoVLQ{"DataEndsInsideWithoutLimit", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, kVLQSenzaLimite, TEsitoVLQ::evTroncata,
                (uint64_t{1} << 35) - 1, 5},
        CasoVLQ{"NoData", {}, kByteVLQ, TEsitoVLQ::evTroncata, 0, 0}),
    [](const auto& caso) { return std::string(caso.param.nome); });

TEST(LetturaVLQ, StartsWhereAskedAndNotPastTheEnd) {
    const std::vector<uint8_t> byte = {0x00, 0x83, 0x01, 0x05};
    size_t pos = 1;
    uint32_t valore = 0;
    // 0x83 0x01 is 3 x 128 + 1 = 385, or 0x181; the bytes before and after it must not count.
    EXPECT_EQ(LeggiQuantitaVLQ(byte, pos, valore, kByteVLQ), TEsitoVLQ::evLetta);
    EXPECT_EQ(valore, 0x181u);
    EXPECT_EQ(pos, 3u);
    pos = 9;
    EXPECT_EQ(LeggiQuantitaVLQ(byte, pos, valore, kByteVLQ), TEsitoVLQ::evTroncata);
    EXPECT_EQ(valore, 0u);
    // A start past the end is left where it was, not pulled back to the size.
    EXPECT_EQ(pos, 9u);
}

TEST(LetturaVLQ, ThirtyTwoBitValueKeepsTheLowBits) {
    const std::vector<uint8_t> byte = {0x8F, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
    size_t pos = 0;
    uint32_t valore = 0;
    EXPECT_EQ(LeggiQuantitaVLQ(byte, pos, valore, kVLQSenzaLimite), TEsitoVLQ::evLetta);
    // Six bytes carry 42 bits; the last five are all ones, 35 bits, so the low 32 are all set and
    // the higher ones are dropped without an error.
    EXPECT_EQ(valore, 0xFFFFFFFFu);
    EXPECT_EQ(pos, 6u);
}

}  // namespace
