#pragma once
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "audio/wav.h"

// A WAV whose samples ffmpeg's amix sums in 32-bit float, whatever else it is mixed with:
// 16-bit integer PCM or 32-bit float.
bool SommabileInFloat(const TWav& Wav);

// The plain sum of stems as ffmpeg's amix computes it at unit weights, without normalising
// and as long as the longest input: each output sample is the float sum, from zero and in the
// order of the inputs, of the samples of the inputs that still run there. The inputs' samples
// are summed as they are, so the sum is the one amix writes to the bit, without a process
// and its conversions. True once the sum is written as a 32-bit float WAV. False, with
// nothing written, when an input is no WAV that SommabileInFloat accepts, the inputs differ in
// channel count or rate, the sum would not fit a RIFF file, or Ferma turned true on the way.
// A read or write error on the way throws, and leaves nothing written either. Up to
// Lavoratori threads (this one among them) each sum a share of the song.
bool SommaWavFloat(const std::vector<std::string>& Ingressi, const std::string& Uscita,
                   const std::atomic<bool>* Ferma = nullptr, size_t Lavoratori = 1);
