#pragma once
// The WAV that the stand-in renderers write: 32-bit float with the canonical 44-byte header.
#include <cstdint>
#include <cstdio>
#include <string>

namespace wav_finto {

inline void Scrivi32(std::FILE* f, uint32_t v) {
    for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
}

inline void Scrivi16(std::FILE* f, uint16_t v) {
    std::fputc(v & 0xFF, f);
    std::fputc(v >> 8, f);
}

// frame frames of canali channels at frequenza Hz; campione(j) is the j-th interleaved sample.
// Nothing is written when the file cannot be made.
template <typename Campione>
void ScriviWavFloat(const std::string& percorso, uint32_t frequenza, uint16_t canali, uint32_t frame,
                    Campione campione) {
    std::FILE* f = std::fopen(percorso.c_str(), "wb");
    if (f == nullptr) return;
    const uint32_t byteFrame = 4u * canali;
    std::fwrite("RIFF", 1, 4, f);
    Scrivi32(f, 36 + frame * byteFrame);
    std::fwrite("WAVEfmt ", 1, 8, f);
    Scrivi32(f, 16);
    Scrivi16(f, 3);
    Scrivi16(f, canali);
    Scrivi32(f, frequenza);
    Scrivi32(f, frequenza * byteFrame);
    Scrivi16(f, static_cast<uint16_t>(byteFrame));
    Scrivi16(f, 32);
    std::fwrite("data", 1, 4, f);
    Scrivi32(f, frame * byteFrame);
    for (uint32_t j = 0; j < frame * canali; ++j) {
        const float v = campione(j);
        std::fwrite(&v, 4, 1, f);
    }
    std::fclose(f);
}

}  // namespace wav_finto
