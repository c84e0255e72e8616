#include "audio/finale_morbido.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/byte_le.h"
#include "audio/file_lettura.h"
#include "platform/unita.h"

namespace {

struct TCoda {
    uint16_t tag = 0;
    uint16_t canali = 0;
    uint32_t frequenza = 0;
    uint16_t blocco = 0;
    uint16_t bit = 0;
    bool trovatoData = false;
    int64_t inizioDati = 0;
    int64_t byteDati = 0;
};

bool LeggiIntestazione(FileLettura& f, TCoda& w) {
    platform::TBlocchiWav blocchi = BlocchiWav(f);
    if (blocchi.Forma() != platform::TFormaWav::Riff) return false;
    platform::TBloccoWav blocco;
    while (blocchi.Prossimo(blocco)) {
        if (blocco.Troncato()) return false;
        if (blocco.Id == "fmt ") {
            uint8_t byte[40] = {};
            const size_t letti = blocchi.Leggi(blocco, byte, sizeof byte);
            platform::TFmtWav fmt;
            if (!platform::DecodificaFmtWav(std::span<const uint8_t>(byte, letti), fmt)) return false;
            // An extensible chunk names its samples only with its whole extension.
            w.tag = fmt.Esteso() && !fmt.EstensioneIntera() ? fmt.Tag : fmt.Codice;
            w.canali = fmt.Canali;
            w.frequenza = fmt.Frequenza;
            w.blocco = fmt.ByteFrame;
            w.bit = fmt.Bit;
        } else if (blocco.Id == "data") {
            w.trovatoData = true;
            w.inizioDati = blocco.Inizio;
            w.byteDati = blocco.Dimensione;
            break;
        }
    }
    return true;
}

bool FormatoAccettato(const TCoda& w) {
    return (w.canali == 1 || w.canali == 2) && w.frequenza >= 8000 && w.frequenza <= 192000 &&
           ((w.tag == 1 && w.bit == 16) || (w.tag == 3 && w.bit == 32)) && w.blocco == w.bit / 8 * w.canali &&
           w.trovatoData;
}

// Mean-square levels in dB of the 100 ms blocks of the tail; false on a non-finite sample.
bool LivelliBlocchi(const std::vector<uint8_t>& dati, const TCoda& w, int64_t frameBlocco,
                    std::vector<double>& livelli) {
    const int64_t frame = static_cast<int64_t>(dati.size()) / w.blocco;
    const size_t byteCampione = w.bit / 8;
    for (int64_t inizio = 0; inizio < frame; inizio += frameBlocco) {
        const int64_t quanti = std::min(frameBlocco, frame - inizio);
        const size_t valori = static_cast<size_t>(quanti) * w.canali;
        const uint8_t* p = dati.data() + inizio * w.blocco;
        double somma = 0.0;
        for (size_t i = 0; i < valori; ++i, p += byteCampione) {
            const double v = w.tag == 3 ? static_cast<double>(LeF32(p)) : LeI16(p) / 32768.0;
            if (!std::isfinite(v)) return false;
            somma += v * v;
        }
        livelli.push_back(platform::DbDaPotenza(std::max(somma / static_cast<double>(valori), 1e-24)));
    }
    return true;
}

bool Pianifica(const std::string& file, double& inizio, double& durata) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return false;
    FileLettura f(file);
    TCoda w;
    if (!LeggiIntestazione(f, w) || !FormatoAccettato(w)) return false;
    const int64_t rate = w.frequenza;
    const int64_t frame = w.byteDati / w.blocco;
    if (frame < 4 * rate) return false;

    const int64_t t0 = std::max<int64_t>(frame - 12 * rate, 0);
    std::vector<uint8_t> dati(static_cast<size_t>((frame - t0) * w.blocco));
    f.Vai(w.inizioDati + t0 * w.blocco);
    f.LeggiEsatti(dati.data(), dati.size(), "WAV troncato");
    const int64_t b = rate / 10;
    std::vector<double> livelli;
    if (!LivelliBlocchi(dati, w, b, livelli)) return false;

    const int64_t nb = static_cast<int64_t>(livelli.size());
    const double lmax = std::max(-120.0, *std::max_element(livelli.begin(), livelli.end()));
    if (lmax < -55.0) return false;
    const double soglia = std::max(lmax - 40.0, -65.0);
    int64_t j = nb - 1;
    while (j >= 0 && livelli[static_cast<size_t>(j)] <= soglia) --j;
    if (j < 0) return false;
    auto massimo = [&](int64_t da, int64_t a) {
        double m = -120.0;
        for (int64_t k = da; k <= a; ++k) m = std::max(m, livelli[static_cast<size_t>(k)]);
        return m;
    };
    const double prima = massimo(std::max<int64_t>(j - 3, 0), j);
    const double dopo = massimo(j + 1, std::min(j + 3, nb - 1));
    if (prima < -50.0) return false;
    if (j != nb - 1 && prima - dopo < 18.0) return false;

    const double fineSuono = std::min(static_cast<double>((j + 1) * b + t0) / static_cast<double>(rate),
                                      static_cast<double>(frame) / static_cast<double>(rate));
    durata = std::min(0.25 * fineSuono, 2.0);
    inizio = std::max(fineSuono - durata, 0.0);
    return true;
}

}  // namespace

bool PianificaFinaleMorbido(const std::string& FileWav, double& InizioSfumatura, double& DurataSfumatura) {
    InizioSfumatura = 0.0;
    DurataSfumatura = 0.0;
    try {
        if (Pianifica(FileWav, InizioSfumatura, DurataSfumatura)) return true;
    } catch (const std::exception&) {
        // An unreadable file simply gets no soft ending.
    }
    InizioSfumatura = 0.0;
    DurataSfumatura = 0.0;
    return false;
}
