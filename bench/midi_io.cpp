// Reading, sorting and writing real MIDI files, side by side with mido reading the same file.
//
// Files: the largest real file found (Debian's freedink-data tunes and the fetched midifile
// sounds) and a dense file made by repeating that file's tracks to about 1.5 million events.
// Counters: events/s; mido_s, seconds mido takes for one read; x_mido, how many times faster
// than that one read the measured operation is (a plain ratio: the library prints it with a
// "/s" because it is computed as a rate).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "midi/evento_midi.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"
#include "platform/memoria.h"
#include "platform/processo.h"

namespace {

namespace fs = std::filesystem;

const char* const kPython = "/usr/bin/python3";
constexpr size_t kEventiDenso = 1'500'000;

// Seconds per mido.MidiFile(path), the mean of `ripetizioni` reads.
const char* const kScriptMido =
    "import sys, time, mido\n"
    "percorso, ripetizioni = sys.argv[1], int(sys.argv[2])\n"
    "inizio = time.perf_counter()\n"
    "for _ in range(ripetizioni):\n"
    "    mido.MidiFile(percorso)\n"
    "print((time.perf_counter() - inizio) / ripetizioni)\n";

std::string FileRealePiuGrande() {
    std::string migliore;
    uintmax_t dimensione = 0;
    for (const char* cartella : {"/usr/share/games/dink", TOBRISA_TESTDATA "/midifile/sounds"}) {
        std::error_code errore;
        if (!fs::is_directory(cartella, errore)) continue;
        for (const fs::directory_entry& voce : fs::recursive_directory_iterator(cartella, errore)) {
            if (!voce.is_regular_file() || voce.path().extension() != ".mid") continue;
            if (voce.file_size() > dimensione) {
                dimensione = voce.file_size();
                migliore = voce.path().string();
            }
        }
    }
    return migliore;
}

// Each track repeated back to back (shifted by its length) until the file holds about
// `eventiVoluti` events; one end of track closes each track.
TFileMidiTracce Ripeti(const TFileMidiTracce& base, size_t eventiVoluti) {
    size_t eventiBase = 0;
    for (const TArrayEventi& t : base.Tracce) eventiBase += t.size();
    const size_t volte = std::max<size_t>(1, (eventiVoluti + eventiBase - 1) / std::max<size_t>(1, eventiBase));
    TFileMidiTracce denso;
    denso.Intestazione = base.Intestazione;
    for (const TArrayEventi& t : base.Tracce) {
        const int64_t periodo = std::max<int64_t>(1, t.empty() ? 0 : t.back().Tick);
        TArrayEventi& nuova = denso.Tracce.emplace_back();
        nuova.reserve(t.size() * volte + 1);
        for (size_t r = 0; r < volte; ++r) {
            for (const TEventoMidi& e : t) {
                if (EFineTraccia(e)) continue;
                TEventoMidi copia = e;
                copia.Tick += static_cast<int64_t>(r) * periodo;
                copia.Ordine = static_cast<int32_t>(nuova.size());
                nuova.push_back(std::move(copia));
            }
        }
        TEventoMidi fine;
        fine.Tipo = 0xFF;
        fine.TipoMeta = kMetaFineTraccia;
        fine.Tick = static_cast<int64_t>(volte) * periodo;
        fine.Ordine = static_cast<int32_t>(nuova.size());
        nuova.push_back(fine);
    }
    return denso;
}

std::string ScriviFileDenso(const std::string& base) {
    TFileMidiTracce file;
    if (!LeggiFileMidiTracce(base, file)) return "";
    TFileMidiTracce denso = Ripeti(file, kEventiDenso);
    const std::string nome = NomeFileTempUnico("bench_denso_", ".mid");
    return platform::ScriviFileBinario(nome, ScriviFileMidiTracce(denso)) ? nome : "";
}

// 0 when mido cannot be run.
double SecondiMido(const std::string& percorso, int ripetizioni) {
    if (!fs::exists(kPython)) return 0;
    platform::OpzioniProcesso opzioni;
    opzioni.erroriUniti = false;
    const platform::RisultatoProgramma esito =
        platform::EseguiProgramma(kPython, {"-c", kScriptMido, percorso, std::to_string(ripetizioni)}, opzioni);
    if (esito.codiceUscita != 0) {
        std::fprintf(stderr, "mido could not read %s: %s%s\n", percorso.c_str(), esito.errore.c_str(),
                     esito.errori.c_str());
        return 0;
    }
    try {
        return std::stod(esito.uscita);
    } catch (...) {
        return 0;
    }
}

struct TCaso {
    std::string Percorso;
    double SecondiMido = 0;
    size_t Eventi = 0;
};

void Contatori(benchmark::State& state, const TCaso& caso) {
    state.counters["events/s"] = benchmark::Counter(static_cast<double>(caso.Eventi),
                                                    benchmark::Counter::kIsIterationInvariantRate);
    if (caso.SecondiMido <= 0) return;
    state.counters["mido_s"] = caso.SecondiMido;
    state.counters["x_mido"] = benchmark::Counter(caso.SecondiMido, benchmark::Counter::kIsIterationInvariantRate);
}

// Reads the merged list with Lettura: track after track, or straight into its sorted order.
template <bool (*Lettura)(const std::string&, uint16_t&, TArrayEventi&)>
void Leggi(benchmark::State& state, const TCaso& caso) {
    for (auto _ : state) {
        uint16_t divisione = 0;
        TArrayEventi eventi;
        if (!Lettura(caso.Percorso, divisione, eventi)) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(eventi.data());
    }
    Contatori(state, caso);
}

// The merged list comes track after track, so sorting it is real work.
void Ordina(benchmark::State& state, const TCaso& caso) {
    uint16_t divisione = 0;
    TArrayEventi letti;
    LeggiTutteTracceMidi(caso.Percorso, divisione, letti);
    TArrayEventi eventi;
    for (auto _ : state) {
        state.PauseTiming();
        eventi = letti;
        state.ResumeTiming();
        OrdinaEventi(eventi);
        benchmark::DoNotOptimize(eventi.data());
    }
    Contatori(state, caso);
}

void Scrivi(benchmark::State& state, const TCaso& caso) {
    TFileMidiTracce file;
    LeggiFileMidiTracce(caso.Percorso, file);
    const std::string uscita = NomeFileTempUnico("bench_scrivi_", ".mid");
    for (auto _ : state) {
        if (!platform::ScriviFileBinario(uscita, ScriviFileMidiTracce(file))) {
            state.SkipWithError("write failed");
            break;
        }
    }
    Contatori(state, caso);
}

// What a pass on the merged list does: read all tracks sorted, write one format-0 track.
void LeggiOrdinaScrivi(benchmark::State& state, const TCaso& caso) {
    const std::string uscita = NomeFileTempUnico("bench_lor_", ".mid");
    for (auto _ : state) {
        uint16_t divisione = 0;
        TArrayEventi eventi;
        LeggiTutteTracceMidiOrdinate(caso.Percorso, divisione, eventi);
        std::vector<uint8_t> contenuto = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                          static_cast<uint8_t>(divisione >> 8), static_cast<uint8_t>(divisione)};
        ScriviChunkTraccia(contenuto, eventi);
        if (!platform::ScriviFileBinario(uscita, contenuto)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    Contatori(state, caso);
}

// What a pass that works track by track does: read, write every track back (sorted), save.
void PassoTracce(benchmark::State& state, const TCaso& caso) {
    const std::string uscita = NomeFileTempUnico("bench_passo_", ".mid");
    for (auto _ : state) {
        TFileMidiTracce file;
        LeggiFileMidiTracce(caso.Percorso, file);
        if (!platform::ScriviFileBinario(uscita, ScriviFileMidiTracce(file))) {
            state.SkipWithError("write failed");
            break;
        }
    }
    Contatori(state, caso);
}

void Registra(const std::string& nome, const TCaso& caso) {
    using TMisura = void (*)(benchmark::State&, const TCaso&);
    const std::pair<const char*, TMisura> misure[] = {
        {"Read", Leggi<LeggiTutteTracceMidi>}, {"Sort", Ordina},
        {"ReadSorted", Leggi<LeggiTutteTracceMidiOrdinate>}, {"Write", Scrivi},
        {"ReadSortWrite", LeggiOrdinaScrivi}, {"TrackPass", PassoTracce}};
    for (const auto& [titolo, misura] : misure) {
        benchmark::RegisterBenchmark((std::string(titolo) + "/" + nome).c_str(), misura, caso)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

TCaso Caso(const std::string& percorso, int ripetizioniMido) {
    TCaso caso{percorso, SecondiMido(percorso, ripetizioniMido), 0};
    uint16_t divisione = 0;
    TArrayEventi eventi;
    LeggiTutteTracceMidi(percorso, divisione, eventi);
    caso.Eventi = eventi.size();
    std::printf("%s: %zu events, mido %.4f s per read\n", percorso.c_str(), caso.Eventi, caso.SecondiMido);
    return caso;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    platform::ConfiguraMemoriaProcesso();  // as the program does at start
    const std::string grande = FileRealePiuGrande();
    if (grande.empty()) {
        std::fprintf(stderr, "no real MIDI file found (run scripts/fetch-testdata.sh)\n");
        return 1;
    }
    const std::string denso = ScriviFileDenso(grande);
    Registra("largest", Caso(grande, 5));
    if (!denso.empty()) Registra("dense", Caso(denso, 1));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
