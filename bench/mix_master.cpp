// The final mix and master of 16 float stereo stems of 4 minutes (48 kHz) into a 320 kbit/s
// MP3, side by side with the plain pipeline a user would script for the same job: one amix,
// a two-pass loudnorm (measure, then normalise) and the MP3 encode. Both run the same
// /usr/bin/ffmpeg on the same stems; each measurement is one whole job. The stems are
// written once (about 1.5 GB in the private temporary folder) before the first measurement.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "audio/esegui_ffmpeg.h"
#include "audio/mix_finale.h"
#include "audio/stato_mixer.h"
#include "audio/wav_scrittura.h"
#include "platform/cartella_temp.h"

namespace {

namespace fs = std::filesystem;

constexpr int kStem = 16;
constexpr int kSecondi = 240;
constexpr int kFrequenza = 48000;

// Each stem a chord tone with a slow tremolo and a little noise, so the mix has a realistic
// crest and every stem differs.
void ScriviStem(const std::string& percorso, int indice) {
    const int64_t frame = static_cast<int64_t>(kSecondi) * kFrequenza;
    TScrittoreWavFloat w(percorso, 2, kFrequenza, frame);
    const double hz = 55.0 * std::pow(2.0, indice / 4.0);
    std::vector<float> blocco(2 * kFrequenza);
    uint32_t x = 12345u + static_cast<uint32_t>(indice);
    for (int64_t inizio = 0; inizio < frame; inizio += kFrequenza) {
        for (int64_t j = 0; j < kFrequenza; ++j) {
            const double t = static_cast<double>(inizio + j) / kFrequenza;
            x = x * 1664525u + 1013904223u;
            const double rumore = (static_cast<double>(x >> 8) / 8388608.0 - 1.0) * 0.01;
            const double v = 0.05 * std::sin(2 * M_PI * hz * t) * (0.7 + 0.3 * std::sin(2 * M_PI * 0.3 * t + indice));
            blocco[static_cast<size_t>(2 * j)] = static_cast<float>(v + rumore);
            blocco[static_cast<size_t>(2 * j + 1)] = static_cast<float>(0.9 * v - rumore);
        }
        w.Scrivi(blocco);
    }
    w.Chiudi();
}

const std::vector<std::string>& Stem() {
    static const std::vector<std::string> stem = [] {
        std::vector<std::string> percorsi;
        for (int i = 0; i < kStem; ++i) {
            percorsi.push_back(platform::CartellaTemporanea() + "bench_ch" + std::to_string(i + 1) + ".wav");
            ScriviStem(percorsi.back(), i);
        }
        return percorsi;
    }();
    return stem;
}

std::string Uscita(const char* nome) { return platform::CartellaTemporanea() + nome; }

std::string Esegui(const std::vector<std::string>& argomenti) {
    std::string uscita;
    if (EseguiFFmpeg("/usr/bin/ffmpeg", argomenti, uscita) != 0) throw std::runtime_error(uscita);
    return uscita;
}

// The value of one key of loudnorm's JSON report.
std::string ValoreJson(const std::string& testo, const std::string& chiave) {
    const size_t p = testo.find("\"" + chiave + "\" : \"");
    if (p == std::string::npos) throw std::runtime_error("loudnorm senza " + chiave);
    const size_t inizio = p + chiave.size() + 6;
    return testo.substr(inizio, testo.find('"', inizio) - inizio);
}

void BM_MixMasterTobrisa(benchmark::State& state) {
    const std::vector<std::string>& stem = Stem();
    ReimpostaStatoAudioMixer();
    TParametriMix p;
    p.ElencoStem = stem;
    p.FileUscita = Uscita("bench_tobrisa.mp3");
    p.VolumePercento = 113;
    p.Mastering = true;
    for (auto _ : state) {
        std::string messaggio;
        if (!EseguiMixingFFmpeg(p, messaggio)) state.SkipWithError(messaggio.c_str());
    }
    state.SetLabel(StatoAudioMixer.UltimaCorsa.MixerUltimiTempi);
    fs::remove(p.FileUscita);
}

void BM_MixMasterSemplice(benchmark::State& state) {
    const std::vector<std::string>& stem = Stem();
    const std::string somma = "amix=inputs=" + std::to_string(kStem) + ":normalize=0,";
    const std::string misura = "loudnorm=I=-16:TP=-1:LRA=11";
    const std::string uscita = Uscita("bench_semplice.mp3");
    for (auto _ : state) {
        std::vector<std::string> ingressi = {"-nostdin", "-nostats", "-hide_banner"};
        for (const std::string& s : stem) ingressi.insert(ingressi.end(), {"-i", FileFFmpeg(s)});
        std::vector<std::string> primo = ingressi;
        primo.insert(primo.end(), {"-filter_complex", somma + misura + ":print_format=json", "-f", "null", "-"});
        const std::string json = Esegui(primo);
        std::vector<std::string> secondo = ingressi;
        secondo.insert(secondo.end(),
                       {"-filter_complex",
                        somma + misura + ":measured_I=" + ValoreJson(json, "input_i") +
                            ":measured_TP=" + ValoreJson(json, "input_tp") + ":measured_LRA=" +
                            ValoreJson(json, "input_lra") + ":measured_thresh=" + ValoreJson(json, "input_thresh") +
                            ":offset=" + ValoreJson(json, "target_offset") + ":linear=true",
                        "-ar", "48000", "-codec:a", "libmp3lame", "-b:a", "320k", "-y", FileFFmpeg(uscita)});
        Esegui(secondo);
    }
    fs::remove(uscita);
}

BENCHMARK(BM_MixMasterTobrisa)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);
BENCHMARK(BM_MixMasterSemplice)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
