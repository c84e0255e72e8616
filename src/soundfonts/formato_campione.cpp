#include "soundfonts/formato_campione.h"

#include <array>
#include <cstring>
#include <fstream>

#include "platform/blocchi_wav.h"
#include "platform/byte_le.h"
#include "platform/file_semplici.h"

namespace {

constexpr size_t kByteTesta = 96;

bool Uguale(const uint8_t* p, const char* atteso) { return std::memcmp(p, atteso, std::strlen(atteso)) == 0; }

bool FormatoWav(const uint8_t* b, size_t n, TFormatoCampione& f) {
    for (size_t pos = 12; pos + 8 <= n;) {
        const uint32_t dimensione = LeU32(b + pos + 4);
        if (Uguale(b + pos, "fmt ")) {
            platform::TFmtWav fmt;
            if (dimensione < 16 || pos + 24 > n || !platform::DecodificaFmtWav(std::span(b + pos + 8, 16), fmt))
                return false;
            f = {static_cast<int32_t>(fmt.Frequenza), fmt.Bit, fmt.Canali};
            return true;
        }
        pos += 8 + static_cast<size_t>(dimensione) + (dimensione & 1U);
    }
    return false;
}

// STREAMINFO follows the marker and its block header: 20 bits of rate from byte 18, then
// 3 bits of channels less one and 5 bits of sample depth less one.
bool FormatoFlac(const uint8_t* b, TFormatoCampione& f) {
    const int32_t frequenza = (b[18] << 12) | (b[19] << 4) | (b[20] >> 4);
    if (frequenza <= 0) return false;
    f = {frequenza, (((b[20] & 1) << 4) | (b[21] >> 4)) + 1, ((b[20] >> 1) & 7) + 1};
    return true;
}

// The Vorbis identification header: packet type 1, "vorbis", version, channels, rate.
bool FormatoOgg(const uint8_t* b, size_t n, TFormatoCampione& f) {
    for (size_t i = 0; i + 16 <= n; ++i) {
        if (b[i] != 1 || !Uguale(b + i + 1, "vorbis")) continue;
        const auto frequenza = static_cast<int32_t>(LeU32(b + i + 12));
        if (frequenza <= 0) return false;
        f = {frequenza, 16, b[i + 11]};
        return true;
    }
    return false;
}

}  // namespace

bool LeggiFormatoCampione(const std::string& percorso, TFormatoCampione& formato) {
    formato = {};
    std::array<uint8_t, kByteTesta> b{};
    // A bank may name anything as its sample; only a regular file is opened, never a FIFO
    // or a device that would block the measure.
    if (!platform::FileEsiste(percorso)) return false;
    std::ifstream file(percorso, std::ios::binary);
    if (!file) return false;
    file.read(reinterpret_cast<char*>(b.data()), kByteTesta);
    const auto n = static_cast<size_t>(file.gcount());
    if (n < 44) return false;
    TFormatoCampione letto;
    bool ok = false;
    if (Uguale(b.data(), "RIFF") && Uguale(b.data() + 8, "WAVE")) {
        ok = FormatoWav(b.data(), n, letto);
    } else if (Uguale(b.data(), "fLaC")) {
        ok = FormatoFlac(b.data(), letto);
    } else if (Uguale(b.data(), "OggS")) {
        ok = FormatoOgg(b.data(), n, letto);
    }
    if (ok) formato = letto;
    return ok;
}
