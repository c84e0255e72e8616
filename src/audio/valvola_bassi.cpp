#include "audio/valvola_bassi.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <stdexcept>
#include <vector>

#include "audio/biquad.h"
#include "audio/file_lettura.h"
#include "audio/saturazione.h"
#include "audio/wav_scrittura.h"
#include "platform/coda_limitata.h"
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

// One block of the second pass between its two stages: the coloured channels and what the
// bass stage takes from them.
struct TBloccoColore {
    std::vector<double> Sinistro, Destro, Basso, Livello;
};

// The first stage's filters and recursive states: the tube harmonics of each channel and the
// low-passed mid signal that the bass stage works on, with its level.
struct TColoreIngresso {
    TBiquad f1, f2, f5;
    double dPrec[2] = {0.0, 0.0};
    double yPrec[2] = {0.0, 0.0};

    explicit TColoreIngresso(double frequenza) {
        constexpr double q = 0.7071;
        ProgettaPassaBasso(f1, frequenza, 120.0, q);
        ProgettaPassaBasso(f2, frequenza, 120.0, q);
        ProgettaPassaBasso(f5, frequenza, 5000.0, q);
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

    void Bassi(double m, double& basso, double& livello) {
        basso = ElaboraBiquad(f2, false, ElaboraBiquad(f1, false, m));
        livello = platform::DbDaGuadagno(std::max(std::fabs(basso), 0.000001));
    }

    void AzzeraStati() {
        for (TBiquad* f : {&f1, &f2, &f5}) AzzeraDenormali(*f);
        for (int c = 0; c < 2; ++c) {
            AzzeraDenormale(dPrec[c]);
            AzzeraDenormale(yPrec[c]);
        }
    }
};

// The second stage's: the bass compressor's envelope, its saturation and the high-passed
// harmonics it adds.
struct TColoreBassi {
    TBiquad f3, f4;
    double ka, kr;
    double inviluppoDb = -120.0;

    explicit TColoreBassi(double frequenza) {
        constexpr double q = 0.7071;
        ProgettaPassaAlto(f3, frequenza, 150.0, q);
        ProgettaPassaAlto(f4, frequenza, 150.0, q);
        ka = std::exp(-1.0 / (0.02 * frequenza));
        kr = std::exp(-1.0 / (0.15 * frequenza));
    }

    // What the bass stage adds to both channels.
    double Aggiunta(double basso, double livello) {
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
        AzzeraDenormali(f3);
        AzzeraDenormali(f4);
    }
};

struct TPassoColore {
    bool Valvola;
    bool Bassi;
    bool Stereo;
    double GIn;
};

// The first stage over one block read from the file.
void ColoraIngresso(const TPassoColore& p, const std::vector<float>& campioni, TColoreIngresso& colore,
                    TBloccoColore& b) {
    const size_t passo = p.Stereo ? 2 : 1;
    const size_t frame = campioni.size() / passo;
    for (auto* v : {&b.Sinistro, &b.Destro, &b.Basso, &b.Livello}) v->resize(frame);
    for (size_t j = 0; j < frame; ++j) {
        double l = campioni[j * passo] * p.GIn;
        double r = p.Stereo ? campioni[j * passo + 1] * p.GIn : l;
        if (p.Valvola) {
            l = colore.Valvola(l, false);
            r = p.Stereo ? colore.Valvola(r, true) : l;
        }
        if (p.Bassi) colore.Bassi((l + r) / 2.0, b.Basso[j], b.Livello[j]);
        b.Sinistro[j] = l;
        b.Destro[j] = r;
    }
    colore.AzzeraStati();
}

// The second stage over one block, into the samples to write.
void ColoraBassi(const TPassoColore& p, double gOut, TBloccoColore& b, TColoreBassi& colore,
                 std::vector<float>& campioni) {
    const size_t passo = p.Stereo ? 2 : 1;
    campioni.resize(b.Sinistro.size() * passo);
    for (size_t j = 0; j < b.Sinistro.size(); ++j) {
        double l = b.Sinistro[j];
        double r = b.Destro[j];
        if (p.Bassi) {
            const double aggiunta = colore.Aggiunta(b.Basso[j], b.Livello[j]);
            l += aggiunta;
            r += aggiunta;
        }
        campioni[j * passo] = static_cast<float>(l * gOut);
        if (p.Stereo) campioni[j * passo + 1] = static_cast<float>(r * gOut);
    }
    colore.AzzeraStati();
}

using TCodaColore = TCodaLimitata<std::unique_ptr<TBloccoColore>>;

// The second stage's thread: blocks from the queue into the file, until the queue ends.
void ScriviColorati(const TPassoColore& p, double gOut, double frequenza, TCodaColore& coda,
                    TScrittoreWavFloat& scrittore) {
    TColoreBassi colore(frequenza);
    std::vector<float> campioni;
    std::unique_ptr<TBloccoColore> blocco;
    while (coda.Prendi(blocco)) {
        ColoraBassi(p, gOut, *blocco, colore, campioni);
        scrittore.Scrivi(campioni);
    }
}

// The second pass runs in two stages on two threads, block by block, each stage keeping its
// own recursive states in the order of the samples: the output is the one a single loop
// would give.
void Colora(FileLettura& f, const TMixFloat& w, const TPassoColore& p, double gOut, TScrittoreWavFloat& scrittore) {
    TCodaColore coda(4);
    std::future<void> scrittura = std::async(std::launch::async, [&] {
        try {
            ScriviColorati(p, gOut, w.frequenza, coda, scrittore);
        } catch (...) {
            coda.Lascia();
            throw;
        }
    });
    // However the reading ends, the writer is told, so it never waits for a block.
    struct TFineLettura {
        TCodaColore& coda;
        ~TFineLettura() { coda.Chiudi(); }
    };
    {
        const TFineLettura fine{coda};
        TColoreIngresso colore(w.frequenza);
        std::vector<float> campioni;
        PerBlocchi(f, w, campioni, [&] {
            auto blocco = std::make_unique<TBloccoColore>();
            ColoraIngresso(p, campioni, colore, *blocco);
            coda.Metti(std::move(blocco));
        });
    }
    scrittura.get();
}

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

    TScrittoreWavFloat scrittore(uscita, w.canali, w.frequenza, w.byteUtili / (w.canali * 4));
    Colora(f, w, {valvola, bassi, w.canali == 2, gIn}, gOut, scrittore);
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
