#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "audio/file_lettura.h"

// One value per analysis window (levels or gains in dB), or a block of interleaved samples.
using TPunteSerie = std::vector<double>;
// One series per stem.
using TPunteProfili = std::vector<TPunteSerie>;

// Streaming reader of one WAV file: integer PCM of 16, 24 or 32 bits or 32-bit float,
// 1-8 channels, 8000-192000 Hz, plain or WAVE_FORMAT_EXTENSIBLE headers. A reader exists
// only once its header has been accepted; every refusal is a std::runtime_error with one of
// the Italian messages below, a file that cannot be opened a std::system_error.
//   "WAV RIFF richiesto"         no "RIFF" ... "WAVE" at the start
//   "WAV troncato"               a chunk runs past the end of the file
//   "fmt WAV incompleto"         a "fmt " chunk under 16 bytes
//   "fmt esteso incompleto"      an extensible "fmt " chunk under 40 bytes
//   "WAV esteso non supportato"  short extension, valid bits below the container, unknown
//                                sub-format
//   "Formato WAV non supportato" no "fmt " or "data", or a format, rate, channel count or
//                                data size outside what is read
//   "Campione WAV non finito"    (from Leggi) a NaN or infinite float sample
class TWav {
public:
    explicit TWav(const std::string& NomeFile);
    TWav(const TWav&) = delete;
    TWav& operator=(const TWav&) = delete;

    // Reads up to MaxFrame frames from the current position and returns how many it read (0
    // at the end of the data). Campioni gets exactly Canali() x that many samples, -1..1,
    // interleaved: channel c of frame j at j x Canali() + c.
    int32_t Leggi(int32_t MaxFrame, TPunteSerie& Campioni);
    // The same samples as floats, which each of them was before Leggi widened it.
    int32_t LeggiFloat(int32_t MaxFrame, std::vector<float>& Campioni);
    // Back to the first frame.
    void Riavvolgi();
    // On to a frame (clamped to 0..NumFrame()), where the next read starts.
    void Vai(int64_t Frame);

    uint16_t Canali() const { return Canali_; }
    uint16_t BitCampione() const { return BitCampione_; }
    // 1 integer PCM, 3 IEEE float (an extensible header gives its sub-format's code).
    uint16_t Formato() const { return Formato_; }
    uint16_t BloccoByte() const { return BloccoByte_; }
    uint32_t Frequenza() const { return Frequenza_; }
    int64_t InizioDati() const { return InizioDati_; }
    int64_t ByteDati() const { return ByteDati_; }
    int64_t NumFrame() const { return NumFrame_; }

private:
    void LeggiFmt(const platform::TBloccoWav& blocco);
    void Convalida(bool trovatoFmt, bool trovatoData) const;

    FileLettura Flusso_;
    uint16_t Canali_ = 0;
    uint16_t BitCampione_ = 0;
    uint16_t Formato_ = 0;
    uint16_t BloccoByte_ = 0;
    uint32_t Frequenza_ = 0;
    int64_t InizioDati_ = 0;
    int64_t ByteDati_ = 0;
    int64_t NumFrame_ = 0;
    int64_t FrameLetti_ = 0;
    std::vector<uint8_t> Grezzi_;
    std::vector<float> Float_;
};
