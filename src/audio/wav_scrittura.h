#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

// The one layout of every WAV written in-process: a 44-byte header (RIFF, a 16-byte "fmt "
// chunk with format 3, "data") and interleaved little-endian 32-bit float samples, nothing
// else.

// The largest data size whose RIFF size (data bytes + 36) still fits 32 bits.
constexpr int64_t kMaxByteDatiWavFloat = 4294967259;

std::array<uint8_t, 44> IntestazioneWavFloat(uint16_t canali, uint32_t frequenza, uint32_t byteDati);

// Writes one float WAV whose length is known before the first sample. The header is written
// on creation from the frame count; the samples are appended block by block. A file that is
// not closed with Chiudi (an error on the way) is deleted when the writer goes, so no partial
// output is ever left behind.
class TScrittoreWavFloat {
public:
    // Creates the file (replacing any of that name) and writes the header. Throws
    // std::runtime_error("WAV oltre limite RIFF") before creating anything when
    // canali x 4 x frame exceeds kMaxByteDatiWavFloat, std::system_error when the file cannot
    // be created or written.
    TScrittoreWavFloat(const std::string& percorso, uint16_t canali, uint32_t frequenza, int64_t frame);
    ~TScrittoreWavFloat();
    TScrittoreWavFloat(const TScrittoreWavFloat&) = delete;
    TScrittoreWavFloat& operator=(const TScrittoreWavFloat&) = delete;

    // Appends interleaved samples. Throws std::system_error on a write error.
    void Scrivi(std::span<const float> campioni);
    // Rewrites the header for another frame count, for a writer that learns the length only
    // at the end (created with 0 frames). The same limits and errors as the constructor.
    void RiscriviIntestazione(int64_t frame);
    // Flushes and closes the file; throws std::system_error when that fails (the file is then
    // deleted).
    void Chiudi();

private:
    // Closes and deletes the file, then throws.
    [[noreturn]] void Errore(int codice);

    std::string percorso_;
    std::FILE* file_ = nullptr;
    uint16_t canali_ = 0;
    uint32_t frequenza_ = 0;
};
