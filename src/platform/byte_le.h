#pragma once
#include <cstdint>
#include <cstring>

// Little-endian fields of RIFF headers and PCM samples, read from a byte buffer.

inline uint16_t LeU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t LeU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t LeU64(const uint8_t* p) {
    return static_cast<uint64_t>(LeU32(p)) | (static_cast<uint64_t>(LeU32(p + 4)) << 32);
}

inline int16_t LeI16(const uint8_t* p) { return static_cast<int16_t>(LeU16(p)); }

// Three bytes, low byte first, sign-extended from bit 23.
inline int32_t LeI24(const uint8_t* p) {
    const int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    return (v & 0x800000) != 0 ? v - 0x1000000 : v;
}

inline int32_t LeI32(const uint8_t* p) { return static_cast<int32_t>(LeU32(p)); }

inline float LeF32(const uint8_t* p) {
    const uint32_t bit = LeU32(p);
    float f;
    std::memcpy(&f, &bit, sizeof f);
    return f;
}

inline void ScriviLeU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void ScriviLeU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
