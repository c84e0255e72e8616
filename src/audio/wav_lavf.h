#pragma once
#include <cstddef>
#include <memory>
#include <string>

// A 32-bit float WAV written by ffmpeg's own WAV muxer (libavformat), so that the file is,
// byte for byte, the one the ffmpeg program writes with pcm_f32le: its extensible header,
// its fact and INFO chunks, and their sizes filled in at the end.
class TScritturaWavLavf {
public:
    TScritturaWavLavf();
    ~TScritturaWavLavf();
    TScritturaWavLavf(const TScritturaWavLavf&) = delete;
    TScritturaWavLavf& operator=(const TScritturaWavLavf&) = delete;

    // Creates or truncates the file; false when it cannot be, or the format is not mono or stereo.
    bool Apri(const std::string& File, int Canali, int Frequenza);
    // Interleaved frames; false once a write failed.
    bool Scrivi(const float* Campioni, size_t Frame);
    // Writes the sizes and closes the file; false when anything failed. A file that was not
    // closed this way is left as it stands, for the caller to delete.
    bool Chiudi();

private:
    struct TStato;
    std::unique_ptr<TStato> stato_;
};
