// The alignment of pasted lyrics to a transcription (2,500 words each, the largest it takes)
// beside a plain global alignment of the same size that only scores equal or unequal words.
// The lyrics come from a vocabulary of 400 words drawn with a Zipf law, as sung texts repeat
// their words; the transcription mishears about one word in seven (a close variant, a word
// dropped or one added). Both run in every iteration, each timed on its own; each also runs
// once in a child process whose peak resident memory is reported, beside a child that
// does nothing.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ai/inventa_testi.h"

namespace {

namespace fs = std::filesystem;

constexpr int kParole = 2500;

std::vector<std::string> Vocabolario() {
    const char* sillabe[] = {"a", "mo", "re", "cuo", "so", "le", "ma", "ri", "no", "te", "la", "vi",
                             "ta", "se", "ra", "do", "po", "ne", "ci", "lu"};
    std::vector<std::string> parole;
    std::mt19937 caso(7);
    for (int i = 0; i < 400; ++i) {
        std::string p;
        const int n = 1 + static_cast<int>(caso() % 3);
        for (int k = 0; k < n; ++k) p += sillabe[caso() % 20];
        parole.push_back(p);
    }
    return parole;
}

struct TTesti {
    std::vector<std::string> Incollate, Trascritte;
};

TTesti Testi() {
    const std::vector<std::string> voc = Vocabolario();
    std::vector<double> pesi;
    for (size_t i = 0; i < voc.size(); ++i) pesi.push_back(1.0 / static_cast<double>(i + 1));
    std::discrete_distribution<size_t> zipf(pesi.begin(), pesi.end());
    std::mt19937 caso(11);
    TTesti t;
    while (t.Incollate.size() < kParole) t.Incollate.push_back(voc[zipf(caso)]);
    for (const std::string& p : t.Incollate) {
        if (t.Trascritte.size() >= kParole) break;
        switch (caso() % 21) {
            case 0: t.Trascritte.push_back(p + "i"); break;        // a close variant
            case 1: break;                                         // dropped
            case 2: t.Trascritte.push_back(voc[zipf(caso)]); [[fallthrough]];  // one added
            default: t.Trascritte.push_back(p);
        }
    }
    return t;
}

std::string ScriviTrascrizione(const fs::path& cartella, const std::vector<std::string>& parole) {
    const std::string percorso = (cartella / "brano_testo.json").string();
    std::ofstream out(percorso);
    out << R"({"segments":[{"start":0,"end":)" << parole.size() << R"(,"words":[)";
    for (size_t i = 0; i < parole.size(); ++i)
        out << (i ? "," : "") << "[" << i * 0.5 << "," << i * 0.5 + 0.4 << ",\" " << parole[i] << "\"]";
    out << "]}]}";
    return percorso;
}

std::string TestoIncollato(const std::vector<std::string>& parole) {
    std::string testo;
    for (size_t i = 0; i < parole.size(); ++i) testo += parole[i] + (i % 8 == 7 ? "\n" : " ");
    return testo;
}

// The same table shapes and traceback, scoring +2 for equal words and -1 otherwise.
int AllineamentoSemplice(const std::vector<std::string>& righe, const std::vector<std::string>& colonne) {
    const size_t n = righe.size(), m = colonne.size();
    std::vector<int32_t> punti((n + 1) * (m + 1));
    std::vector<uint8_t> dir((n + 1) * (m + 1));
    for (size_t r = 0; r <= n; ++r) {
        punti[r * (m + 1)] = -static_cast<int32_t>(r);
        dir[r * (m + 1)] = 1;
    }
    for (size_t c = 0; c <= m; ++c) {
        punti[c] = -static_cast<int32_t>(c);
        dir[c] = 2;
    }
    for (size_t r = 1; r <= n; ++r) {
        for (size_t c = 1; c <= m; ++c) {
            const int32_t d = punti[(r - 1) * (m + 1) + c - 1] + (righe[r - 1] == colonne[c - 1] ? 2 : -1);
            const int32_t su = punti[(r - 1) * (m + 1) + c] - 1, sx = punti[r * (m + 1) + c - 1] - 1;
            const size_t i = r * (m + 1) + c;
            dir[i] = d >= su && d >= sx ? 0 : su >= sx ? 1 : 2;
            punti[i] = dir[i] == 0 ? d : dir[i] == 1 ? su : sx;
        }
    }
    int uguali = 0;
    for (size_t r = n, c = m; r > 0 || c > 0;) {
        const uint8_t d = dir[r * (m + 1) + c];
        if (d == 0) {
            --r;
            --c;
            uguali += righe[r] == colonne[c];
        } else if (d == 1) {
            --r;
        } else {
            --c;
        }
    }
    return uguali;
}

// Peak resident memory, in MiB, of a child process that runs f once.
template <typename F>
double PiccoMemoriaMiB(F f) {
    const pid_t figlio = fork();
    if (figlio == 0) {
        f();
        _exit(0);
    }
    int stato = 0;
    rusage uso{};
    if (figlio < 0 || wait4(figlio, &stato, 0, &uso) != figlio) return 0;
    return static_cast<double>(uso.ru_maxrss) / 1024.0;
}

double Secondi(std::chrono::steady_clock::time_point inizio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

// The inputs, written once into a folder of their own.
struct TIngressi {
    TTesti t = Testi();
    fs::path cartella = fs::temp_directory_path() / ("bench_abbina_" + std::to_string(getpid()));
    std::string json, incollato = TestoIncollato(t.Incollate);
    TIngressi() {
        fs::create_directories(cartella);
        json = ScriviTrascrizione(cartella, t.Trascritte);
    }
    ~TIngressi() { fs::remove_all(cartella); }
};

// Registered first, so that it runs before this process has run either alignment: a child
// would otherwise reuse the heap the parent freed and show no growth.
void BM_PiccoMemoria(benchmark::State& stato) {
    const TIngressi in;
    for (auto _ : stato) {
        stato.counters["picco_vuoto_MiB"] = PiccoMemoriaMiB([] {});
        stato.counters["picco_nostro_MiB"] = PiccoMemoriaMiB([&] { AbbinaTestoAiTempi(in.json, in.incollato); });
        stato.counters["picco_semplice_MiB"] =
            PiccoMemoriaMiB([&] { AllineamentoSemplice(in.t.Trascritte, in.t.Incollate); });
    }
}
BENCHMARK(BM_PiccoMemoria)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AbbinaTestoControSemplice(benchmark::State& stato) {
    const TIngressi in;
    const TTesti& t = in.t;
    const std::string& json = in.json;
    const std::string& incollato = in.incollato;
    double nostro = 0, semplice = 0;
    int percentuale = 0;
    for (auto _ : stato) {
        auto inizio = std::chrono::steady_clock::now();
        const TAbbinamentoTesto esito = AbbinaTestoAiTempi(json, incollato);
        nostro += Secondi(inizio);
        percentuale = esito.Percentuale;
        inizio = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(AllineamentoSemplice(t.Trascritte, t.Incollate));
        semplice += Secondi(inizio);
    }
    const double n = static_cast<double>(stato.iterations());
    stato.counters["nostro_ms"] = nostro / n * 1000;
    stato.counters["semplice_ms"] = semplice / n * 1000;
    stato.counters["nostro/semplice"] = nostro / semplice;
    stato.SetLabel(std::to_string(t.Trascritte.size()) + " x " + std::to_string(t.Incollate.size()) + " parole, " +
                   std::to_string(percentuale) + "% esatte");
}
BENCHMARK(BM_AbbinaTestoControSemplice)->Iterations(5)->Repetitions(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
