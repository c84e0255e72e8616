#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;
class TWav;

// A chain of ffmpeg's audio filters run in this process by libavfilter, the library the ffmpeg
// program filters with: for the same samples in, the samples out and what the filters print
// are those of the program's run of the same chain, which costs a process, a file or pipe to
// carry the samples and their parsing. The input is interleaved 32-bit float, as ffmpeg
// decodes a float WAV; the output, when asked for, is interleaved 32-bit float, as ffmpeg
// hands it to its pcm_f32le encoder, or as the encoder asked for takes it. One object per run,
// used on one thread at a time.
class TCatenaLavfi {
public:
    // Each output frame, interleaved; false stops the run.
    using TRicevi = std::function<bool(const float* Campioni, size_t Frame)>;
    // Each output frame as the library gives it, for an encoder of the same library, which may
    // take its buffers over; false stops the run.
    using TRiceviFrame = std::function<bool(AVFrame* Frame)>;

    TCatenaLavfi();
    ~TCatenaLavfi();
    TCatenaLavfi(const TCatenaLavfi&) = delete;
    TCatenaLavfi& operator=(const TCatenaLavfi&) = delete;

    // Catena as ffmpeg's -filter_complex takes it, from one input (unlabelled or [0:a]) to one
    // output (unlabelled or [wav]). Without Ricevi the output is dropped, for chains run for
    // what they print. False when the chain cannot be parsed or set up, or the format is not
    // mono or stereo.
    bool Apri(int Canali, int Frequenza, const std::string& Catena, TRicevi Ricevi = {});
    // The same chain for an encoder: its output in one of the encoder's sample formats
    // (AVSampleFormat values, ended by AV_SAMPLE_FMT_NONE), the one the library's negotiation
    // picks, as it picks it for ffmpeg.
    bool ApriPerCodifica(int Canali, int Frequenza, const std::string& Catena, const int* FormatiCampioni,
                         TRiceviFrame Ricevi);
    // Once open: the output's sample format, and for an encoder of a fixed frame size that
    // size, which every frame but the last then has, as ffmpeg feeds such an encoder.
    int FormatoUscita() const;
    void FrameCodifica(int Frame);
    // Once open: the output's rate and channels.
    int FrequenzaUscita() const;
    int CanaliUscita() const;
    // False once the chain or the receiver failed.
    bool Invia(const float* Campioni, size_t Frame);
    // The end of the input: the filters give what they still hold and are closed, which is
    // when a meter prints its summary. False when that failed.
    bool Chiudi();
    // What the chain's filters printed at ffmpeg's info level or above, in order.
    const std::string& Registro() const;

private:
    struct TStato;
    bool ApriGrafo(int canali, int frequenza, const std::string& catena, const int* formati);
    bool Raccogli();

    std::unique_ptr<TStato> stato_;
};

// A WAV the chain takes as ffmpeg decodes it: 32-bit float, mono or stereo.
bool WavPerCatena(const TWav& Wav);

// The whole of such a WAV through an open chain, in the pieces ffmpeg reads of it, then the
// chain's end (Chiudi): 0; -2 when Ferma turned true; -1 when a read or the chain failed.
int32_t FiltraWav(TWav& Wav, TCatenaLavfi& Catena, const std::atomic<bool>* Ferma);

// The frames of those pieces (the last one of a file may be shorter).
int32_t FramePezzoLettura();

// The same for samples that come from elsewhere, Canali to a frame: Prossimo fills the next
// piece and gives false at the end, or throws when it cannot give it.
int32_t FiltraPezzi(TCatenaLavfi& Catena, int Canali, const std::function<bool(std::vector<float>&)>& Prossimo,
                    const std::atomic<bool>* Ferma);
