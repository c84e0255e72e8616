// The memory of "Crea File Audio" (engine 0) on a song that is mostly one huge text event (100
// MB unless TOBRISA_BENCH_TESTO_MB says otherwise), side by side with the plain road: one
// fluidsynth render of the same song. Each runs in a child process of its own, whose peak
// resident size the kernel reports when it ends. Counters: the song's MB, the peak MB of our
// job and of fluidsynth, and each peak as a multiple of the song's size (the target for the
// job: under 3).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/sidecar.h"
#include "pipeline/crea_file_audio.h"
#include "platform/file_binario.h"
#include "support/dialoghi_finti.h"

#include "strada_semplice.h"

namespace {

namespace fs = std::filesystem;
using namespace strada_semplice;

void Vlq(std::vector<uint8_t>& b, uint32_t n) {
    uint8_t cifre[5];
    int k = 0;
    do {
        cifre[k++] = static_cast<uint8_t>(n & 0x7F);
        n >>= 7;
    } while (n > 0);
    while (k-- > 0) b.push_back(static_cast<uint8_t>(cifre[k] | (k > 0 ? 0x80 : 0)));
}

// Format 0: one text event of the given size, then four short notes.
std::vector<uint8_t> CanzoneConTesto(size_t byteTesto) {
    std::vector<uint8_t> traccia;
    traccia.reserve(byteTesto + 64);
    traccia.insert(traccia.end(), {0x00, 0xFF, 0x01});
    Vlq(traccia, static_cast<uint32_t>(byteTesto));
    traccia.insert(traccia.end(), byteTesto, 'a');
    for (uint8_t i = 0; i < 4; ++i) {
        Vlq(traccia, i == 0 ? 0 : 80);
        traccia.insert(traccia.end(), {0x90, static_cast<uint8_t>(60 + i), 100});
        Vlq(traccia, 400);
        traccia.insert(traccia.end(), {0x80, static_cast<uint8_t>(60 + i), 0});
    }
    traccia.insert(traccia.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const auto n = static_cast<uint32_t>(traccia.size());
    for (int i = 3; i >= 0; --i) file.push_back(static_cast<uint8_t>(n >> (8 * i)));
    file.insert(file.end(), traccia.begin(), traccia.end());
    return file;
}

// Runs lavoro in a child and gives its peak resident size in bytes; 0 when it failed.
template <typename Lavoro>
double PiccoFiglio(Lavoro lavoro) {
    const pid_t figlio = fork();
    if (figlio == 0) _exit(lavoro() ? 0 : 1);
    int stato = 0;
    rusage uso{};
    if (figlio < 0 || wait4(figlio, &stato, 0, &uso) != figlio || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
        return 0;
    return static_cast<double>(uso.ru_maxrss) * 1024.0;
}

void BM_MemoriaTestoEnorme(benchmark::State& stato) {
    if (!fs::exists(kSoundFont)) {
        stato.SkipWithError("SoundFont missing");
        return;
    }
    const fs::path casa = CasaTemporanea("bench_memoria");
    ReimpostaStati();
    ImpostaPercorsoArchivio(PercorsoIniPrincipale());
    const char* mb = std::getenv("TOBRISA_BENCH_TESTO_MB");
    const size_t byte = static_cast<size_t>(mb ? std::atof(mb) : 100.0) * 1'000'000;
    const std::string midi = (casa / "testo.mid").string();
    if (casa.empty() || !platform::ScriviFileBinario(midi, CanzoneConTesto(byte))) {
        stato.SkipWithError("song not written");
        return;
    }
    const double brano = static_cast<double>(fs::file_size(midi));
    double nostro = 0;
    double semplice = 0;
    for (auto _ : stato) {
        fs::remove_all(CartellaFilesDelMidi(midi));
        nostro = PiccoFiglio([&] {
            DialoghiFinti dialoghi;
            TStatoJobBrevinto job;
            const TCreaFileBench lavoro = CreaFileBench(midi, kSoundFont, 0);
            return CreaFileAudio(job, lavoro.Controlli, lavoro.Finestra) == TEsitoCreaFile::Completato;
        });
        semplice = PiccoFiglio([&] {
            const std::string wav = (casa / "out.wav").string();
            execlp("fluidsynth", "fluidsynth", "-ni", "-q", "-F", wav.c_str(), "-r", "48000", kSoundFont.c_str(),
                   midi.c_str(), static_cast<char*>(nullptr));
            return false;
        });
        if (nostro == 0 || semplice == 0) {
            stato.SkipWithError("a run failed");
            break;
        }
    }
    const double mega = 1024.0 * 1024.0;
    stato.counters["brano_MB"] = brano / mega;
    stato.counters["picco_MB"] = nostro / mega;
    stato.counters["fluidsynth_MB"] = semplice / mega;
    stato.counters["picco_su_brano"] = nostro / brano;
    stato.counters["fluidsynth_su_brano"] = semplice / brano;
    ReimpostaStati();
    fs::remove_all(casa);
}
BENCHMARK(BM_MemoriaTestoEnorme)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
