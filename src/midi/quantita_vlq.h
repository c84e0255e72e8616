#pragma once
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>

// The variable-length quantities of the Standard MIDI File format: 7 bits a byte, the most
// significant group first, the top bit set on every byte but the last. The format allows
// at most 4 bytes; readers differ in how they treat a longer one, so the limit is the
// caller's.

constexpr size_t kByteVLQ = 4;
constexpr size_t kVLQSenzaLimite = std::numeric_limits<size_t>::max();

enum class TEsitoVLQ : uint8_t {
    evLetta,     // a byte with its top bit clear ended the quantity
    evTroncata,  // the data ended first
    evLunga,     // `massimo` bytes were read and the last still had its top bit set
};

// Reads at most `massimo` bytes from dati[pos]; pos moves past every byte read, and valore
// holds the groups read so far (their low 64 bits) whatever the result.
inline TEsitoVLQ LeggiQuantitaVLQ(std::span<const uint8_t> dati, size_t& pos, uint64_t& valore, size_t massimo) {
    valore = 0;
    for (size_t n = 0; n < massimo; ++n) {
        if (pos >= dati.size()) return TEsitoVLQ::evTroncata;
        const uint8_t b = dati[pos++];
        valore = (valore << 7) | (b & 0x7Fu);
        if (b < 0x80) return TEsitoVLQ::evLetta;
    }
    return TEsitoVLQ::evLunga;
}

// The same, keeping the low 32 bits of the value.
inline TEsitoVLQ LeggiQuantitaVLQ(std::span<const uint8_t> dati, size_t& pos, uint32_t& valore, size_t massimo) {
    uint64_t esteso = 0;
    const TEsitoVLQ esito = LeggiQuantitaVLQ(dati, pos, esteso, massimo);
    valore = static_cast<uint32_t>(esteso);
    return esito;
}
