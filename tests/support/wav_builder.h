#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Small helpers that build WAV files byte by byte and analytic test signals.

using Bytes = std::vector<uint8_t>;

struct TFormatoWavProva {
    uint16_t Formato = 1;  // 1 integer PCM, 3 IEEE float, or any code to test refusals
    uint16_t Bit = 16;
    uint16_t Canali = 2;
    uint32_t Frequenza = 48000;
    bool Esteso = false;     // a 40-byte WAVE_FORMAT_EXTENSIBLE "fmt " with Formato as sub-format
    uint16_t BitValidi = 0;  // extensible only; 0: the same as Bit
};

// One chunk: id, 32-bit size (the payload's unless given), payload, pad byte when odd.
Bytes ChunkWav(const char* id, const Bytes& payload);
Bytes ChunkWavConDimensione(const char* id, const Bytes& payload, uint32_t dimensione);
// A format from its fields, the others as TFormatoWavProva has them.
TFormatoWavProva FormatoProva(uint16_t formato, uint16_t bit, uint16_t canali = 2, uint32_t frequenza = 48000,
                              bool esteso = false);
// The "fmt " chunk of a format (block alignment bits / 8 x channels).
Bytes ChunkFmt(const TFormatoWavProva& f);
// "RIFF", size, "WAVE", then the chunks as given.
Bytes FileRiff(const std::vector<Bytes>& chunk);
// "RF64", 0xFFFFFFFF, "WAVE", then the chunks as given.
Bytes FileRf64(const std::vector<Bytes>& chunk);
// The payload of a "ds64" chunk: riff size 0, the data size, sample count 0, then a table of
// other chunks' 64-bit sizes.
Bytes PayloadDs64(uint64_t byteDati, const std::vector<std::pair<std::string, uint64_t>>& tabella = {});

// Samples -1..1, interleaved, coded in the format: integers as round(v x 2^(bits-1)) clipped
// to their range, floats as they are (NaN and infinities too).
Bytes CodificaCampioni(const TFormatoWavProva& f, const std::vector<double>& campioni);
// "fmt " then "data".
Bytes WavProva(const TFormatoWavProva& f, const std::vector<double>& campioni);
void ScriviWavProva(const std::string& percorso, const TFormatoWavProva& f, const std::vector<double>& campioni);
// A stereo or mono 32-bit float file, the most common case of the mix.
void ScriviWavFloat(const std::string& percorso, uint16_t canali, uint32_t frequenza,
                    const std::vector<double>& campioni);

// Writes a WAV's bytes as a renderer writes its file: the header with its two sizes still
// zero, the rest in pieces of uneven length that split frames, a little apart, then the header
// as given. With sostituisci the file is deleted first, so that a new file takes its name.
void ScriviComeRenderer(const std::string& percorso, const Bytes& wav, bool sostituisci = false);

// Test signals, interleaved over `canali` channels with the same value in each.
std::vector<double> Sinusoide(double hz, double ampiezza, uint32_t frequenza, int64_t frame,
                              uint16_t canali = 1);
std::vector<double> Costante(double valore, int64_t frame, uint16_t canali = 1);

// Reads every sample of a WAV back through the system's reader.
std::vector<double> LeggiTuttiCampioni(const std::string& percorso);
