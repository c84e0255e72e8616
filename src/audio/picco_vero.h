#pragma once
#include <algorithm>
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
//
// Most pieces cannot hold the peak, and at rates that divide 192 kHz the resampler's exact work
// is spared for them: a float polyphase filter built from the resampler's own response to one
// sample estimates each piece's peak, with a bound on how far the estimate can be from the
// resampler's outputs. A piece whose estimate plus that bound stays under a level that some
// output is known to reach is left out; the others are resampled as above, so the peak stays
// the one of the single pass.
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
        bool Vaglia = false;  // to be estimated before it is resampled
        bool Stimato = false;
        double Stima = 0.0;   // the estimated peak of its outputs, and how far it can be off
        double Scarto = 0.0;
    };

    // The resampler's response to one sample, split by output phase: the taps of phase q
    // apply to the input frames from m + Da[q] for output m x Rapporto + q. Empty when the
    // rate does not divide 192 kHz or the resampler is not the shift-invariant filter this
    // takes it for.
    struct TFiltroStima {
        int32_t Rapporto = 0;  // outputs per input frame
        std::vector<std::vector<float>> Prese;
        std::vector<int32_t> Da;
        double ScartoUnitario = 0.0;  // the estimate's error bound for inputs up to 1 in size
    };

    static TFiltroStima FiltroStima(int32_t frequenza);
    void Taglia(int64_t fine, bool prosegue);
    void Lavora();
    bool Misura(const TPezzo& pezzo, double& picco) const;
    bool Stima(TPezzo& pezzo) const;
    // Takes in a piece's estimate under the lock: true when it is to be resampled now, false
    // when it is ruled out or put off (its samples then moved away).
    bool DaMisurare(TPezzo& pezzo);
    double Soglia() const { return std::max(soglia_, picco_); }
    void Sfoltisci();

    int32_t canali_;
    int32_t frequenza_;
    int64_t pezzo_ = 0;
    int64_t margine_ = 0;
    std::vector<float> coda_;    // frames from inizioCoda_ on, not yet all in a piece
    int64_t inizioCoda_ = 0;
    int64_t prossimo_ = 0;       // where the next piece starts

    TFiltroStima filtro_;

    std::mutex mutex_;
    std::condition_variable segnale_;
    std::deque<TPezzo> attesa_;
    std::vector<TPezzo> rinviati_;  // estimated near the top, resampled once the stream ends
    size_t inCorso_ = 0;
    bool chiuso_ = false;
    bool riuscito_ = true;
    double picco_ = 0.0;   // the largest output resampled so far
    double soglia_ = 0.0;  // a level some output reaches, from the estimates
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
