#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/lettura_fifo.h"

// The true peak of a stream of float samples as ffmpeg's ebur128 filter measures it: every
// channel upsampled to 192 kHz by libswresample, set up as that filter sets it up and never
// flushed, and the largest absolute sample of any channel. The stream is cut into pieces
// measured side by side. Each piece's resampler starts a margin before the piece, on a
// sample where the resampling phase is the one the single pass has there, and runs a margin
// past it, so that it gives the outputs of the whole piece; the outputs of the first margin
// are dropped, so every output kept is one that the single pass computes, and the peak is
// the same to the last bit.
class TPiccoVero {
public:
    // The pieces are at least FramePezzo frames long; the default suits a whole song.
    TPiccoVero(int32_t Canali, int32_t Frequenza, int64_t FramePezzo = 1 << 17);
    ~TPiccoVero();
    TPiccoVero(const TPiccoVero&) = delete;
    TPiccoVero& operator=(const TPiccoVero&) = delete;

    // Appends frames of interleaved samples; the pieces they complete start at once.
    void Aggiungi(const float* Campioni, size_t Frame);
    // Measures the rest and waits for every piece: the peak as a fraction of full scale (0 for
    // silence or no samples). False when a resampler could not be set up; call once.
    bool Fine(double& Picco);

private:
    struct TPezzo {
        std::vector<float> Campioni;
        int64_t Scarta = 0;  // frames at the start whose outputs are dropped
    };

    void Taglia(int64_t fine, bool prosegue);
    void Lavora();
    bool Misura(const TPezzo& pezzo, double& picco) const;

    int32_t canali_;
    int32_t frequenza_;
    int64_t pezzo_ = 0;
    int64_t margine_ = 0;
    std::vector<float> coda_;    // frames from inizioCoda_ on, not yet all in a piece
    int64_t inizioCoda_ = 0;
    int64_t prossimo_ = 0;       // where the next piece starts

    std::mutex mutex_;
    std::condition_variable segnale_;
    std::deque<TPezzo> attesa_;
    size_t inCorso_ = 0;
    bool chiuso_ = false;
    bool riuscito_ = true;
    double picco_ = 0.0;
    std::vector<std::jthread> fili_;
};

// The peak as ffmpeg prints it in its summary: dBFS to the tenth, "-inf" for 0.
std::string TestoPiccoVero(double Picco);
// The true-peak lines that close the meter's summary when it measures the peak itself.
std::string RighePiccoVero(double Picco);

// Reads a WAV stream of 32-bit float samples from a FIFO that ffmpeg writes and measures its
// true peak as TPiccoVero does. Finito is set once the writer has ended, whichever way; see
// platform::TFifoLettura::Leggi. False, with the reason, when the FIFO could not be read, or
// the stream is not such a WAV, ended before its samples or could not be measured.
bool MisuraPiccoVeroFifo(platform::TFifoLettura& Fifo, const std::atomic<bool>& Finito, double& Picco,
                         std::string& Errore);
