// The change handler of the MIDI field on a 16-channel, 4-minute song beside one channel
// analysis of the same song: loading a song should cost a few analyses, not dozens. The
// handler runs on the same song each time and, in the second form, on two songs in turn.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>

#include <filesystem>
#include <fstream>

#include "analysis/analisi_canali.h"
#include "support/canzone_densa.h"
#include "ui/brevinto.h"

namespace {

namespace fs = std::filesystem;

// 120 bars of 4/4 at the song's tempi: about four minutes.
constexpr int kBattute = 120;

std::string Cartella() {
    static const std::string cartella = [] {
        std::string modello = (fs::temp_directory_path() / "bench_brevinto_XXXXXX").string();
        return std::string(mkdtemp(modello.data()));
    }();
    return cartella;
}

std::string Canzone() {
    static const std::string percorso = [] {
        using namespace canzone_densa;
        TFileMidiTracce file;
        file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17, kDivisione >> 8, kDivisione & 0xFF};
        file.Tracce.push_back(TracciaDirettore(kBattute));
        for (uint8_t c = 0; c < 16; ++c) file.Tracce.push_back(TracciaCanale(c, kBattute));
        const std::vector<uint8_t> byte = ScriviFileMidiTracce(file);
        const std::string midi = Cartella() + "/Music/densa.mid";
        fs::create_directories(fs::path(midi).parent_path());
        std::ofstream(midi, std::ios::binary).write(reinterpret_cast<const char*>(byte.data()),
                                                    static_cast<std::streamsize>(byte.size()));
        return midi;
    }();
    return percorso;
}

void BM_AnalizzaMidiCanali(benchmark::State& stato) {
    const std::string midi = Canzone();
    for (auto _ : stato) {
        TCanaliInfoArray info{};
        benchmark::DoNotOptimize(AnalizzaMidiCanali(midi, info));
    }
}
BENCHMARK(BM_AnalizzaMidiCanali)->Unit(benchmark::kMillisecond);

void BM_FileNameEditChange(benchmark::State& stato) {
    const std::string midi = Canzone();
    TFbrevinto finestra;
    for (auto _ : stato) {
        finestra.f_midikar->ImpostaFileName(midi);
        finestra.FileNameEditChange(finestra.f_midikar);
    }
}
BENCHMARK(BM_FileNameEditChange)->Unit(benchmark::kMillisecond);

// Two copies of the song in turn: the remembered song changes every time, so every call also
// writes and flushes the settings file, as a change to another song does.
void BM_FileNameEditChangeAlterno(benchmark::State& stato) {
    const std::string midi = Canzone();
    const std::string copia = Cartella() + "/Music/densa_copia.mid";
    fs::copy_file(midi, copia, fs::copy_options::overwrite_existing);
    TFbrevinto finestra;
    bool primo = false;
    for (auto _ : stato) {
        primo = !primo;
        finestra.f_midikar->ImpostaFileName(primo ? midi : copia);
        finestra.FileNameEditChange(finestra.f_midikar);
    }
}
BENCHMARK(BM_FileNameEditChangeAlterno)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("HOME", Cartella().c_str(), 1);
    setenv("XDG_DATA_HOME", (Cartella() + "/dati").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (Cartella() + "/config").c_str(), 1);
    QApplication applicazione(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(Cartella(), ec);
    return 0;
}
