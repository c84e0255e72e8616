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
bool TrovaDati(platform::TBlocchiWav& blocchi, TDatiPicco& d) {
    platform::TBloccoWav blocco;
    while (blocchi.Prossimo(blocco)) {
        if (blocco.Id.starts_with("fmt")) {
            // What the file does not hold of the chunk reads as zeros; the sub-format counts
            // once the chunk declares the bytes of its code.
            uint8_t byte[26] = {};
            blocchi.Leggi(blocco, byte, sizeof byte);
            platform::TFmtWav fmt;
            platform::DecodificaFmtWav(std::span<const uint8_t>(byte, blocco.Dimensione > 25 ? 26 : 16), fmt);
            d.formato = fmt.Codice;
            d.bit = fmt.Bit;
        } else if (blocco.Id == "data") {
            // A chunk declared past the end of the file is read up to the end.
            d.inizio = blocco.Inizio;
            d.fine = blocco.Inizio + blocco.Presenti;
            return true;
        }
    }
    return false;
}

// The largest magnitude of the samples read in blocks of whole samples of at most maxBlocco
// bytes, or the first one over ferma; misura gives a sample's magnitude, negative to leave it
// out.
template <typename Misura>
double PiccoBlocchi(FileLettura& f, const TDatiPicco& d, size_t byteCampione, size_t maxBlocco, double ferma,
                    Misura misura) {
    const size_t blocco = maxBlocco - maxBlocco % byteCampione;
    std::vector<uint8_t> buffer(blocco);
    double picco = 0.0;
    f.Vai(d.inizio);
    for (int64_t resto = d.fine - d.inizio; resto >= static_cast<int64_t>(byteCampione);) {
        const size_t voglio = static_cast<size_t>(std::min<int64_t>(resto, static_cast<int64_t>(blocco)));
        const size_t letti = f.Leggi(buffer.data(), voglio - voglio % byteCampione);
        for (size_t i = 0; i + byteCampione <= letti; i += byteCampione) picco = std::max(picco, misura(&buffer[i]));
        if (picco > ferma || letti < voglio - voglio % byteCampione) break;
        resto -= static_cast<int64_t>(letti);
    }
    return picco;
}

// The peak, or a value over soglia as soon as one sample is: the 16- and 24-bit magnitudes
// are whole numbers scaled by a power of two, so the threshold scales back exactly.
double Picco(const std::string& percorso, double soglia) {
    std::error_code ec;
    if (!std::filesystem::exists(percorso, ec)) return 0.0;
    FileLettura f(percorso);
    if (f.Dimensione() < 44) return 0.0;
    platform::TBlocchiWav blocchi = BlocchiWav(f);
    if (!blocchi.IdFile().starts_with('R') || !blocchi.TipoFile().starts_with('W')) return 0.0;
    TDatiPicco d;
    if (!TrovaDati(blocchi, d)) return 0.0;
    switch (d.bit) {
        case 16: {
            const double picco = PiccoBlocchi(f, d, 2, 131072, soglia * 0x1p15, [](const uint8_t* p) {
                return static_cast<double>(std::abs(static_cast<int32_t>(LeI16(p))));
            });
            return static_cast<float>(picco) * 0x1p-15f;
        }
        case 24: {
            const double picco = PiccoBlocchi(f, d, 3, 65536, soglia * 0x1p23, [](const uint8_t* p) {
                return static_cast<double>(std::abs(LeI24(p)));
            });
            return static_cast<float>(picco) * 0x1p-23f;
        }
        case 32:
            if (d.formato == 3) {
                return PiccoBlocchi(f, d, 4, 65536, soglia, [](const uint8_t* p) {
                    const double v = std::fabs(static_cast<double>(LeF32(p)));
                    return std::isnan(v) || v >= 1e6 ? -1.0 : v;
                });
            }
            return PiccoBlocchi(f, d, 4, 65536, soglia, [](const uint8_t* p) {
                return static_cast<double>(static_cast<float>(std::abs(static_cast<int64_t>(LeI32(p)))) * 0x1p-31f);
            });
        default:
            return 0.0;
    }
}

}  // namespace

double MisuraPiccoWav(const std::string& percorso) { return Picco(percorso, HUGE_VAL); }

bool PiccoWavOltre(const std::string& percorso, double soglia) { return Picco(percorso, soglia) > soglia; }
