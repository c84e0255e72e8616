#pragma once
#include <cstddef>
#include <string>

#include "audio/mix_finale.h"

// With the tube colour or the multiband bass switched on, mixes the stems into one float
// stereo WAV (a single stem already in that form at 48 kHz is taken as it is), colours it
// in-process and mixes that single file instead (with a drum-free reverb send prepared first
// when the drums must stay dry under a reverb). With both off, or when ffmpeg or the
// colouring fails, the stems are mixed as they are.
bool MixConPreDsp(const TParametriMix& Parametri, std::string& Messaggio);

// The filter of the drum-free reverb send: every stem but the drum stem, summed; a silent
// send of the drum stem's length when it is the only stem.
std::string FiltroMandataSenzaBatteria(size_t NumeroStem, size_t Batteria);
