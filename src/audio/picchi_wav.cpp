#include "audio/picchi_wav.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/byte_le.h"
#include "audio/file_lettura.h"

namespace {

struct TDatiPicco {
    uint16_t formato = 1;
    uint16_t bit = 16;
    int64_t inizio = 0;
    int64_t fine = 0;
};

// Walks the chunks up to the first "data"; false when there is none.
bool TrovaDati(FileLettura& f, TDatiPicco& d) {
    const int64_t dimensioneFile = f.Dimensione();
    int64_t posizione = 12;
    while (dimensioneFile - posizione >= 8) {
        uint8_t testa[8];
        f.Vai(posizione);
        if (f.Leggi(testa, sizeof testa) != sizeof testa) return false;
        const int64_t dimensione = LeU32(testa + 4);
        if (std::equal(testa, testa + 3, "fmt")) {
            uint8_t fmt[26] = {};
            f.Leggi(fmt, static_cast<size_t>(std::min<int64_t>(dimensione, sizeof fmt)));
            d.formato = LeU16(fmt);
            d.bit = LeU16(fmt + 14);
            if (d.formato == 0xFFFE && dimensione > 25) d.formato = LeU16(fmt + 24);
        } else if (IdChunk(testa, "data")) {
            d.inizio = posizione + 8;
            d.fine = std::min(d.inizio + dimensione, dimensioneFile);
            return true;
        }
        posizione += 8 + dimensione + (dimensione & 1);
    }
    return false;
}

// The largest magnitude of the samples read in blocks of whole samples of at most maxBlocco
// bytes; misura gives a sample's magnitude, negative to leave it out.
template <typename Misura>
double PiccoBlocchi(FileLettura& f, const TDatiPicco& d, size_t byteCampione, size_t maxBlocco, Misura misura) {
    const size_t blocco = maxBlocco - maxBlocco % byteCampione;
    std::vector<uint8_t> buffer(blocco);
    double picco = 0.0;
    f.Vai(d.inizio);
    for (int64_t resto = d.fine - d.inizio; resto >= static_cast<int64_t>(byteCampione);) {
        const size_t voglio = static_cast<size_t>(std::min<int64_t>(resto, static_cast<int64_t>(blocco)));
        const size_t letti = f.Leggi(buffer.data(), voglio - voglio % byteCampione);
        for (size_t i = 0; i + byteCampione <= letti; i += byteCampione) picco = std::max(picco, misura(&buffer[i]));
        if (letti < voglio - voglio % byteCampione) break;
        resto -= static_cast<int64_t>(letti);
    }
    return picco;
}

}  // namespace

double MisuraPiccoWav(const std::string& percorso) {
    std::error_code ec;
    if (!std::filesystem::exists(percorso, ec)) return 0.0;
    FileLettura f(percorso);
    if (f.Dimensione() < 44) return 0.0;
    uint8_t riff[12];
    if (f.Leggi(riff, sizeof riff) != sizeof riff || riff[0] != 'R' || riff[8] != 'W') return 0.0;
    TDatiPicco d;
    if (!TrovaDati(f, d)) return 0.0;
    switch (d.bit) {
        case 16: {
            const double picco = PiccoBlocchi(f, d, 2, 131072, [](const uint8_t* p) {
                return static_cast<double>(std::abs(static_cast<int32_t>(LeI16(p))));
            });
            return static_cast<float>(picco) * 0x1p-15f;
        }
        case 24: {
            const double picco = PiccoBlocchi(f, d, 3, 65536, [](const uint8_t* p) {
                return static_cast<double>(std::abs(LeI24(p)));
            });
            return static_cast<float>(picco) * 0x1p-23f;
        }
        case 32:
            if (d.formato == 3) {
                return PiccoBlocchi(f, d, 4, 65536, [](const uint8_t* p) {
                    const double v = std::fabs(static_cast<double>(LeF32(p)));
                    return std::isnan(v) || v >= 1e6 ? -1.0 : v;
                });
            }
            return PiccoBlocchi(f, d, 4, 65536, [](const uint8_t* p) {
                return static_cast<double>(static_cast<float>(std::abs(static_cast<int64_t>(LeI32(p)))) * 0x1p-31f);
            });
        default:
            return 0.0;
    }
}
