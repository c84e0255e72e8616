// The karaoke video render of a 4-minute song in the word style (ASS file) side by side with
// one plain ffmpeg libass encode of the same audio, picture and ASS file with the same size
// and codec options; the drawtext fallback with 50, 200 and 500 cues on a 1-minute song; and
// how long the two probes (ffprobe's duration, ffmpeg's filter list) hold the GUI thread.
// Every measurement is one whole job with the real /usr/bin/ffmpeg.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "lyrics/ass_testi.h"
#include "lyrics/file_srt.h"
#include "lyrics/file_srt_lettura.h"
#include "lyrics/file_video.h"
#include "lyrics/parole_ass.h"
#include "lyrics/video_karaoke.h"
#include "platform/cartella_temp.h"
#include "platform/processo.h"
#include "services/percorsi_programmi.h"

namespace {

namespace fs = std::filesystem;

const std::string& Cartella() {
    static const std::string cartella = [] {
        const std::string c = platform::CartellaTemporanea() + "bench_video/";
        fs::create_directories(c + "home");
        setenv("HOME", (c + "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (c + "dati").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (c + "config").c_str(), 1);
        return c;
    }();
    return cartella;
}

void FFmpeg(const std::vector<std::string>& argomenti) {
    const auto r = platform::EseguiProgramma("/usr/bin/ffmpeg", argomenti);
    if (r.codiceUscita != 0) throw std::runtime_error(r.uscita);
}

// A song of `secondi` with `cue` evenly spread lyric lines of five words, and a picture.
std::string Canzone(const std::string& nome, int secondi, int cue) {
    const std::string mp3 = Cartella() + nome + ".mp3";
    if (fs::exists(mp3)) return mp3;
    FFmpeg({"-v", "error", "-f", "lavfi", "-i", "sine=frequency=330:duration=" + std::to_string(secondi), "-c:a",
            "libmp3lame", mp3});
    if (!fs::exists(Cartella() + "sfondo.png"))
        FFmpeg({"-v", "error", "-f", "lavfi", "-i", "color=c=navy:s=1280x720", "-frames:v", "1",
                Cartella() + "sfondo.png"});
    std::vector<TCueMs> righe;
    const int64_t passo = (static_cast<int64_t>(secondi) - 4) * 1000 / cue;
    for (int i = 0; i < cue; ++i)
        righe.push_back({2000 + i * passo, 2000 + (i + 1) * passo - 50,
                         "riga " + std::to_string(i) + " del nostro testo"});
    std::ofstream(fs::path(mp3).replace_extension(".srt")) << TestoSrt(righe);
    return mp3;
}

TControlliVideo Controlli(const std::string& mp3, bool parole) {
    TControlliVideo c;
    c.Audio = mp3;
    c.Srt = fs::path(mp3).replace_extension(".srt").string();
    c.Immagine = Cartella() + "sfondo.png";
    c.FontNome = "DejaVu Sans";
    c.FontSize = 32;
    c.StileParole = parole;
    return c;
}

void Crea(benchmark::State& stato, const TControlliVideo& c) {
    bool inCorso = false;
    if (CreaVideoKaraoke(inCorso, c, {}) != TEsitoVideo::Riuscito) stato.SkipWithError("video non creato");
}

void BM_VelistoParoleAss(benchmark::State& stato) {
    const TControlliVideo c = Controlli(Canzone("quattro_minuti", 240, 60), true);
    for (auto _ : stato) Crea(stato, c);
}

// The same encode by hand: the ASS file of the same lines (word times estimated as the render
// does), the same filter and codec options, one ffmpeg.
void BM_FFmpegAssSemplice(benchmark::State& stato) {
    const std::string mp3 = Canzone("quattro_minuti", 240, 60);
    TArrayRigaAss righe;
    for (const TCueSrt& c : CaricaCueSrtDaFile(fs::path(mp3).replace_extension(".srt").string()))
        righe.push_back({c.Inizio, c.Fine, c.Testo, false, {}});
    int32_t stimate = 0;
    CostruisciParole(righe, {}, stimate);
    std::string nota;
    const std::string ass = Cartella() + "semplice.ass";
    ScriviAss(ass, righe, mtParole3, "DejaVu Sans", 80, nota);
    for (auto _ : stato) {
        FFmpeg({"-nostdin", "-v", "error", "-loop", "1", "-i", Cartella() + "sfondo.png", "-i", mp3, "-vf",
                "scale=1280:720:force_original_aspect_ratio=decrease,pad=1280:720:(ow-iw)/2:(oh-ih)/2,ass=" + ass,
                "-fps_mode", "cfr", "-af", "aresample=async=1", "-c:v", "libx264", "-tune", "stillimage", "-pix_fmt",
                "yuv420p", "-c:a", "aac", "-b:a", "192k", "-shortest", "-fflags", "+shortest",
                "-max_interleave_delta", "100M", "-y", Cartella() + "semplice.mp4"});
    }
}

// The fallback: an ffmpeg whose filter list hides "ass", so every cue is one drawtext filter.
void BM_VelistoDrawtext(benchmark::State& stato) {
    const auto cue = static_cast<int>(stato.range(0));
    const std::string involucro = Cartella() + "senza_ass/ffmpeg";
    fs::create_directories(Cartella() + "senza_ass");
    std::ofstream(involucro) << "#!/bin/sh\ncase \"$*\" in *-filters*) /usr/bin/ffmpeg \"$@\" | grep -v ' ass '; "
                                "exit 0;; esac\nexec /usr/bin/ffmpeg \"$@\"\n";
    fs::permissions(involucro, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    PathFFmpeg = involucro;
    const TControlliVideo c = Controlli(Canzone("un_minuto_" + std::to_string(cue), 60, cue), false);
    for (auto _ : stato) Crea(stato, c);
    PathFFmpeg.clear();
}

void BM_SondaDurata(benchmark::State& stato) {
    const std::string mp3 = Canzone("quattro_minuti", 240, 60);
    for (auto _ : stato) benchmark::DoNotOptimize(GetAudioDuration(mp3, true));
}

void BM_SondaFiltri(benchmark::State& stato) {
    for (auto _ : stato) benchmark::DoNotOptimize(SupportaDrawtext("/usr/bin/ffmpeg", "ass"));
}

}  // namespace

BENCHMARK(BM_VelistoParoleAss)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_FFmpegAssSemplice)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_VelistoDrawtext)->Arg(50)->Arg(200)->Arg(500)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_SondaDurata)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SondaFiltri)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
