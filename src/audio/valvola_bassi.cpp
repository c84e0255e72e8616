#include "audio/valvola_bassi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "audio/biquad.h"
#include "audio/file_lettura.h"
#include "audio/saturazione.h"
#include "audio/wav_scrittura.h"
#include "platform/stesso_file.h"
#include "platform/unita.h"

namespace {

constexpr int64_t kFrameBlocco = 16384;

struct TMixFloat {
    uint16_t tag = 0;
    uint16_t canali = 0;
    uint32_t frequenza = 0;
    uint16_t bit = 0;
    int64_t inizioDati = 0;
    int64_t byteUtili = 0;
};

// The failures this pass reports in its own words.
struct ErroreValvola : std::runtime_error {
    using std::runtime_error::runtime_error;
};

TMixFloat LeggiIntestazione(FileLettura& f) {
    const int64_t fine = f.Dimensione();
    if (fine < 44) throw ErroreValvola("WAV troppo corto");
    platform::TBlocchiWav blocchi = BlocchiWav(f);
    if (blocchi.Forma() != platform::TFormaWav::Riff) throw ErroreValvola("non e' un WAV");
    TMixFloat w;
    bool trovatoFmt = false;
    bool trovatoData = false;
    int64_t byteDati = 0;
    platform::TBloccoWav blocco;
    while (!(trovatoFmt && trovatoData) && blocchi.Prossimo(blocco)) {
        if (blocco.Id == "fmt ") {
            // What the file does not hold of the chunk reads as zeros; the sub-format counts
            // once the chunk declares the bytes of its code.
            uint8_t byte[26] = {};
            blocchi.Leggi(blocco, byte, sizeof byte);
            platform::TFmtWav fmt;
            platform::DecodificaFmtWav(std::span<const uint8_t>(byte, blocco.Dimensione >= 26 ? 26 : 16), fmt);
            w.tag = fmt.Codice;
            w.canali = fmt.Canali;
            w.frequenza = fmt.Frequenza;
            w.bit = fmt.Bit;
            trovatoFmt = true;
        } else if (blocco.Id == "data") {
            w.inizioDati = blocco.Inizio;
            byteDati = blocco.Dimensione;
            trovatoData = true;
            // A size of 0 or one past the end (a stream that was never finalised) means
            // everything up to the end of the file, where the walk ends.
            if (byteDati == 0 || blocco.Troncato()) {
                byteDati = fine - blocco.Inizio;
                break;
            }
        }
    }
    if (blocchi.Interrotta()) throw std::runtime_error("WAV troppo corto");
    if (!trovatoFmt || !trovatoData) throw ErroreValvola("WAV senza dati");
    if (w.tag != 3 || w.bit != 32 || (w.canali != 1 && w.canali != 2) || w.frequenza < 8000) {
        throw ErroreValvola("formato WAV non supportato (serve float 32 bit)");
    }
    w.byteUtili = byteDati - byteDati % (w.canali * 4);
    return w;
}

// Reads the usable data in blocks of whole frames and hands each block to `uso`. The file's
// little-endian floats are the machine's own.
template <typename Uso>
void PerBlocchi(FileLettura& f, const TMixFloat& w, std::vector<float>& campioni, Uso uso) {
    const int64_t byteBlocco = kFrameBlocco * w.canali * 4;
    f.Vai(w.inizioDati);
    for (int64_t fatto = 0; fatto < w.byteUtili; fatto += byteBlocco) {
        const int64_t quanti = std::min(byteBlocco, w.byteUtili - fatto);
        campioni.resize(static_cast<size_t>(quanti / 4));
        f.LeggiEsatti(campioni.data(), static_cast<size_t>(quanti), "WAV troncato");
        uso();
    }
}

// The filters and recursive states of the second pass.
struct TColore {
    TBiquad f1, f2, f3, f4, f5;
    double ka, kr;
    double inviluppoDb = -120.0;
    double dPrec[2] = {0.0, 0.0};
    double yPrec[2] = {0.0, 0.0};

    explicit TColore(double frequenza) {
        constexpr double q = 0.7071;
        ProgettaPassaBasso(f1, frequenza, 120.0, q);
        ProgettaPassaBasso(f2, frequenza, 120.0, q);
        ProgettaPassaAlto(f3, frequenza, 150.0, q);
        ProgettaPassaAlto(f4, frequenza, 150.0, q);
        ProgettaPassaBasso(f5, frequenza, 5000.0, q);
        ka = std::exp(-1.0 / (0.02 * frequenza));
        kr = std::exp(-1.0 / (0.15 * frequenza));
    }

    // Tube harmonics of one channel, DC-blocked, added in parallel.
    double Valvola(double x, bool destro) {
        const int c = destro ? 1 : 0;
        const double p = ElaboraBiquad(f5, destro, x);
        const double d = SaturazioneValvola(p) - p;
        const double y = 0.995 * yPrec[c] + d - dPrec[c];
        dPrec[c] = d;
        yPrec[c] = y;
        return x + 0.85 * y;
    }

    // What the bass stage adds to both channels.
    double Bassi(double m) {
        const double basso = ElaboraBiquad(f2, false, ElaboraBiquad(f1, false, m));
        const double livello = platform::DbDaGuadagno(std::max(std::fabs(basso), 0.000001));
        const double k = livello > inviluppoDb ? ka : kr;
        inviluppoDb = (inviluppoDb - livello) * k + livello;
        const double oltre = inviluppoDb + 24.0;
        constexpr double kPendenza = static_cast<double>(2.0f / 3.0f);
        const double guadagno = oltre > 0.0 ? platform::GuadagnoDaDb(-kPendenza * oltre) : 1.0;
        const double c = basso * guadagno;
        const double s = SaturazioneMorbida(10.0 * c) / 10.0;
        const double h = ElaboraBiquad(f4, false, ElaboraBiquad(f3, false, c - s));
        return 0.45 * c + 0.6 * h;
    }

    void AzzeraStati() {
        for (TBiquad* f : {&f1, &f2, &f3, &f4, &f5}) AzzeraDenormali(*f);
        for (int c = 0; c < 2; ++c) {
            AzzeraDenormale(dPrec[c]);
            AzzeraDenormale(yPrec[c]);
        }
    }
};

void Elabora(const std::string& ingresso, const std::string& uscita, bool valvola, bool bassi) {
    FileLettura f(ingresso);
    const TMixFloat w = LeggiIntestazione(f);
    std::vector<float> campioni;
    double picco = 0.0;
    PerBlocchi(f, w, campioni, [&] {
        for (float v : campioni) picco = std::max(picco, static_cast<double>(std::fabs(v)));
    });
    if (picco < 0.0001) throw ErroreValvola("mix silenzioso");
    const double gIn = 0.8 / picco;
    const double gOut = 1.0 / gIn;

    TColore colore(w.frequenza);
    const bool stereo = w.canali == 2;
    TScrittoreWavFloat scrittore(uscita, w.canali, w.frequenza, w.byteUtili / (w.canali * 4));
    PerBlocchi(f, w, campioni, [&] {
        for (size_t i = 0; i < campioni.size(); i += w.canali) {
            double l = campioni[i] * gIn;
            double r = stereo ? campioni[i + 1] * gIn : l;
            if (valvola) {
                l = colore.Valvola(l, false);
                r = stereo ? colore.Valvola(r, true) : l;
            }
            if (bassi) {
                const double aggiunta = colore.Bassi((l + r) / 2.0);
                l += aggiunta;
                r += aggiunta;
            }
            campioni[i] = static_cast<float>(l * gOut);
            if (stereo) campioni[i + 1] = static_cast<float>(r * gOut);
        }
        colore.AzzeraStati();
        scrittore.Scrivi(campioni);
    });
    scrittore.Chiudi();
}

}  // namespace

bool ApplicaValvolaBassiWav(const std::string& FileIngresso, const std::string& FileUscita, bool Valvola,
                            bool BassiMulti, std::string& Messaggio) {
    Messaggio.clear();
    // Creating the output would empty the mix being read, and deleting it would lose the mix.
    if (platform::StessoFile(FileIngresso, FileUscita)) {
        Messaggio = "file di uscita uguale al file di ingresso";
        return false;
    }
    if (!Valvola && !BassiMulti) {
        Messaggio = "nessun effetto richiesto";
    } else {
        try {
            Elabora(FileIngresso, FileUscita, Valvola, BassiMulti);
            return true;
        } catch (const std::exception& e) {
            Messaggio = e.what();
        }
    }
    std::error_code ec;
    std::filesystem::remove(FileUscita, ec);
    return false;
}
