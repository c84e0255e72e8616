/*
 * Measures the level of a WAV window by window, and applies a gain envelope laid out in the same
 * way. Both functions get the window length from FramePerFinestra, so for one file and one
 * FinestraMs, value i of a profile and value i of an envelope cover the same frames.
 */
#include "audio/profili_loudness.h"

#include <filesystem>
#include <system_error>

#include "audio/inviluppo_wav.h"
#include "platform/stesso_file.h"
#include "platform/unita.h"

namespace {

bool FinestraValida(int32_t finestraMs) { return finestraMs >= 10 && finestraMs <= 2000; }

// Samples all at 0.5 have a mean square of 0.25, about -6 dB. The floor keeps the logarithm away
// from zero. The block must not be empty, which the reading loop ensures by stopping at a count of
// 0.
double LivelloMedioDb(const TPunteSerie& blocco) {
    double somma = 0.0;
    for (double v : blocco) somma += v * v;
    const double media = somma / static_cast<double>(blocco.size());
    return media > 1e-12 ? platform::DbDaPotenza(media) : -120.0;
}

}  // namespace

TPunteSerie ProfiloWavLoudness(const std::string& NomeFile, int32_t FinestraMs) {
    TPunteSerie livelli;
    if (!FinestraValida(FinestraMs)) return livelli;
    TWav wav(NomeFile);
    const int64_t finestra = FramePerFinestra(wav.Frequenza(), FinestraMs);
    // Rounds up to count a partial last window: 2500 frames in windows of 1000 reserve 3 values.
    livelli.reserve(static_cast<size_t>((wav.NumFrame() + finestra - 1) / finestra));
    TPunteSerie blocco;
    while (wav.Leggi(static_cast<int32_t>(finestra), blocco) > 0) livelli.push_back(LivelloMedioDb(blocco));
    return livelli;
}

bool ApplicaInviluppoDbWav(const std::string& Sorgente, const std::string& Destinazione,
                           const TPunteSerie& InviluppoDb, int32_t FinestraMs) {
    if (!FinestraValida(FinestraMs) || InviluppoDb.empty() || Sorgente.empty() || Destinazione.empty()) {
        return false;
    }
    // Creating the destination would empty the source being read.
    if (platform::StessoFile(Sorgente, Destinazione)) return false;
    bool riuscito = false;
    try {
        TWav wav(Sorgente);
        ScriviWavConInviluppo(wav, Destinazione, FramePerFinestra(wav.Frequenza(), FinestraMs), InviluppoDb,
                              1.0, {}, "Inviluppo audio incompleto");
        riuscito = true;
    } catch (const std::exception&) {
        riuscito = false;
    }
    if (!riuscito) {
        // The error code overload keeps a failed removal from throwing.
        std::error_code ec;
        std::filesystem::remove(Destinazione, ec);
    }
    return riuscito;
}
