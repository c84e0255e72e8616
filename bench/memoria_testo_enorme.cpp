// The memory of "Crea File Audio" (engine 0) on a song that is mostly one huge text event (100
// MB unless TOBRISA_BENCH_TESTO_MB says otherwise; 0 leaves it empty), side by
// side with the plain road: one fluidsynth render of the same song. Each runs in a child
// process of its own. Counters: the song's MB; the peak MB of our job's own process, of the
// same job on the song with an empty text (the base any song adds to), of the largest outside
// program the job ran (the renderers read the song themselves) and of the plain fluidsynth
// run; each peak, and the job's peak over its base, as a multiple of the song's size (the
// target for the job: under 3).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// Peak resident bytes of a child: its own, and the largest of the programs it ran and waited for.
struct TPicchi {
    double Proprio = 0;
    double Figli = 0;
};

// The process's own peak (VmHWM), which unlike the kernel's usage figures leaves out its children.
double PiccoProprio() {
    std::ifstream stato("/proc/self/status");
    std::string riga;
    while (std::getline(stato, riga))
        if (riga.rfind("VmHWM:", 0) == 0) return std::atof(riga.c_str() + 6) * 1024.0;
    return 0;
}

// Runs lavoro in a child; all 0 when it failed.
template <typename Lavoro>
TPicchi PicchiFiglio(Lavoro lavoro) {
    int tubo[2];
    if (pipe(tubo) != 0) return {};
    const pid_t figlio = fork();
    if (figlio == 0) {
        close(tubo[0]);
        TPicchi picchi;
        const bool riuscito = lavoro();
        picchi.Proprio = PiccoProprio();
        rusage figli{};
        getrusage(RUSAGE_CHILDREN, &figli);
        picchi.Figli = static_cast<double>(figli.ru_maxrss) * 1024.0;
        const bool scritto = write(tubo[1], &picchi, sizeof picchi) == static_cast<ssize_t>(sizeof picchi);
        _exit(riuscito && scritto ? 0 : 1);
    }
    close(tubo[1]);
    TPicchi picchi;
    const bool letto = figlio > 0 && read(tubo[0], &picchi, sizeof picchi) == static_cast<ssize_t>(sizeof picchi);
    close(tubo[0]);
    int stato = 0;
    if (figlio < 0 || waitpid(figlio, &stato, 0) != figlio || !letto || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
        return {};
    return picchi;
}

// Runs a program in a child and gives its peak resident bytes; 0 when it failed.
double PiccoProgramma(const std::vector<std::string>& argomenti) {
    const pid_t figlio = fork();
    if (figlio == 0) {
        std::vector<char*> argv;
        for (const std::string& a : argomenti) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int stato = 0;
    rusage uso{};
    if (figlio < 0 || wait4(figlio, &stato, 0, &uso) != figlio || !WIFEXITED(stato) || WEXITSTATUS(stato) != 0)
        return 0;
    return static_cast<double>(uso.ru_maxrss) * 1024.0;
}

// The engine-0 job over the song, in a child of its own.
TPicchi PicchiCreaFile(const std::string& midi) {
    fs::remove_all(CartellaFilesDelMidi(midi));
    return PicchiFiglio([&] {
        DialoghiFinti dialoghi;
        TStatoJobBrevinto job;
        const TCreaFileBench lavoro = CreaFileBench(midi, kSoundFont, 0);
        return CreaFileAudio(job, lavoro.Controlli, lavoro.Finestra) == TEsitoCreaFile::Completato;
    });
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
    // TOBRISA_BENCH_BRANO names a song of one's own to measure instead of the crafted one.
    const char* proprio = std::getenv("TOBRISA_BENCH_BRANO");
    const std::string midi = (casa / "testo.mid").string();
    const std::string vuoto = (casa / "vuoto.mid").string();
    std::error_code ec;
    if (casa.empty() || !platform::ScriviFileBinario(vuoto, CanzoneConTesto(0)) ||
        !(proprio ? fs::copy_file(proprio, midi, ec) : platform::ScriviFileBinario(midi, CanzoneConTesto(byte)))) {
        stato.SkipWithError("song not written");
        return;
    }
    const double brano = static_cast<double>(fs::file_size(midi));
    TPicchi base, nostro;
    double semplice = 0;
    for (auto _ : stato) {
        // What the job's process holds whatever the song: the base the song's own cost adds to.
        base = PicchiCreaFile(vuoto);
        nostro = PicchiCreaFile(midi);
        const std::string wav = (casa / "out.wav").string();
        semplice = PiccoProgramma({"fluidsynth", "-ni", "-q", "-F", wav, "-r", "48000", kSoundFont, midi});
        if (base.Proprio == 0 || nostro.Proprio == 0 || semplice == 0) {
            stato.SkipWithError("a run failed");
            break;
        }
    }
    const double mega = 1024.0 * 1024.0;
    stato.counters["brano_MB"] = brano / mega;
    stato.counters["base_MB"] = base.Proprio / mega;
    stato.counters["picco_MB"] = nostro.Proprio / mega;
    stato.counters["programmi_MB"] = nostro.Figli / mega;
    stato.counters["fluidsynth_MB"] = semplice / mega;
    stato.counters["picco_su_brano"] = nostro.Proprio / brano;
    stato.counters["aggiunta_su_brano"] = (nostro.Proprio - base.Proprio) / brano;
    stato.counters["programmi_su_brano"] = nostro.Figli / brano;
    stato.counters["fluidsynth_su_brano"] = semplice / brano;
    ReimpostaStati();
    fs::remove_all(casa);
}
BENCHMARK(BM_MemoriaTestoEnorme)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
