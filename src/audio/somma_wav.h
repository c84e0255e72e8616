#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/coda_limitata.h"

#include "audio/wav.h"

// A WAV whose samples ffmpeg's amix sums in 32-bit float, whatever else it is mixed with:
// 16-bit integer PCM or 32-bit float.
bool SommabileInFloat(const TWav& Wav);

// One term of a sum: its inputs summed in their order, then scaled by a float factor, as
// ffmpeg's volume filter scales the output of an amix.
struct TGruppoSomma {
    std::vector<std::string> Ingressi;
    float Fattore = 1.0f;
};

// The sum of stems as ffmpeg's amix computes it at unit weights, without normalising and as
// long as the longest input: each output sample is the float sum, from zero and in the order
// of the groups, of each group's float sum of the samples of its inputs that still run there
// (from zero, in their order) times the group's factor. One group of factor 1 is the plain sum
// of its inputs; groups are the amix of amixes that each pass through a volume filter. The
// inputs' samples are summed as they are, so the sum is the one ffmpeg writes to the bit,
// without a process and its conversions. True once the sum is written as a 32-bit float WAV.
// False, with nothing written, when no group has an input, an input is no WAV that
// SommabileInFloat accepts, the inputs differ in channel count or rate, the sum would not fit
// a RIFF file, or Ferma turned true on the way. A read or write error on the way throws, and
// leaves nothing written either. Up to Lavoratori threads (this one among them) each sum a
// share of the song.
bool SommaGruppiWavFloat(const std::vector<TGruppoSomma>& Gruppi, const std::string& Uscita,
                         const std::atomic<bool>* Ferma = nullptr, size_t Lavoratori = 1);

// The plain sum of stems: SommaGruppiWavFloat with one group of factor 1.
bool SommaWavFloat(const std::vector<std::string>& Ingressi, const std::string& Uscita,
                   const std::atomic<bool>* Ferma = nullptr, size_t Lavoratori = 1);

// The plain sum of stems (as SommaWavFloat writes it) read as it is made, with no file
// between: workers of their own sum it ahead of the reader, a stretch of the song each in
// turn, and hand it over in pieces of FramePezzo frames (the last one shorter), in order.
// Ferma turning true stops the workers.
class TSommaInLettura {
public:
    TSommaInLettura(const std::vector<std::string>& Ingressi, int32_t FramePezzo, size_t Lavoratori,
                    const std::atomic<bool>* Ferma = nullptr);
    ~TSommaInLettura();
    TSommaInLettura(const TSommaInLettura&) = delete;
    TSommaInLettura& operator=(const TSommaInLettura&) = delete;

    // False for inputs that SommaWavFloat would not sum, or when no worker could start.
    bool Aperta() const { return aperta_; }
    uint16_t Canali() const { return canali_; }
    uint32_t Frequenza() const { return frequenza_; }
    // The next piece; false past the end. Throws what a worker met reading an input, or
    // when the workers stopped before the end.
    bool Prossimo(std::vector<float>& Pezzo);

private:
    using TIngressi = std::vector<std::unique_ptr<TWav>>;
    static constexpr int64_t kPezziTratto = 32;  // pieces in a worker's stretch
    struct TLavoratore {
        std::vector<TIngressi> Ingressi;
        TCodaLimitata<std::vector<float>> Pezzi{2 * kPezziTratto};
        std::exception_ptr Errore;  // set before Pezzi is closed, read once it is
        std::jthread Filo;
    };
    void Lavora(size_t k);
    void Termina();

    int32_t framePezzo_;
    const std::atomic<bool>* ferma_;
    uint16_t canali_ = 0;
    uint32_t frequenza_ = 0;
    int64_t frame_ = 0;
    int64_t letti_ = 0;
    bool aperta_ = false;
    std::vector<std::unique_ptr<TLavoratore>> lavoratori_;
};

// The factor ffmpeg's volume filter applies for "volume=<Db>dB", Db the decimal text the
// filter gets: the decibels as the filter's parser reads them, turned into a gain as it does.
float FattoreVolumeDb(const std::string& Db);
