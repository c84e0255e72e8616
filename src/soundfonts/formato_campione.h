#pragma once
#include <cstdint>
#include <string>

// Rate, bit depth and channels of a sample file from its first 96 bytes: the "fmt " chunk
// of a WAV, the stream information of a FLAC, the identification header of an Ogg Vorbis.
struct TFormatoCampione {
    int32_t Frequenza = 0;
    int32_t Bit = 0;
    int32_t Canali = 0;
};

// False (and all zero) for any other file, a short or unreadable one.
bool LeggiFormatoCampione(const std::string& percorso, TFormatoCampione& formato);
