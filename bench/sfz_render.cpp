// The SFZ renderer against fluidsynth on the densest real song of the npm package midifile,
// side by side: sfizz_render with one bank of TimGM6mb exported by polyphone, fluidsynth
// with the same instrument from TimGM6mb.sf2 (reverb and chorus off, gain 1, 48 kHz float).
// Every channel goes to the one instrument: to channel 1 for the piano (program changes
// dropped), to channel 10 for the drum kit. Each iteration runs both programs once; the
// counters are the medians of the iterations and their ratio ("rapporto" = sfizz_render's
// time over fluidsynth's, below 1 when the project's renderer is faster), with and without
// --use-eot.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "midi/traccia_midi.h"
#include "platform/cartella_temp.h"
#include "platform/cartelle_sistema.h"
#include "platform/file_binario.h"
#include "platform/processo.h"
#include "support/banchi_prova.h"

namespace {

const std::string kCanzone = std::string(TOBRISA_TESTDATA) + "/midifile/sounds/Avgvst/CarnalFear.mid";
const std::string kSf2 = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// The song as one format-0 track with every channel message on `canale`, no program change
// or bank select, one end of track at the last event.
bool CopiaSuUnCanale(const std::string& uscita, uint8_t canale) {
    uint16_t divisione = 0;
    TArrayEventi lista;
    if (!LeggiTutteTracceMidi(kCanzone, divisione, lista)) return false;
    TArrayEventi tenuti;
    int64_t ultimo = 0;
    for (TEventoMidi& e : lista) {
        ultimo = std::max(ultimo, e.Tick);
        if (e.EMeta(0x2F) || (e.EMessaggioCanale() && (e.Tipo == 0xC0 || e.EControllo(0) || e.EControllo(32)))) continue;
        if (e.EMessaggioCanale()) e.Canale = canale;
        tenuti.push_back(std::move(e));
    }
    TEventoMidi fine;
    fine.Tick = ultimo;
    fine.Tipo = 0xFF;
    fine.TipoMeta = 0x2F;
    fine.Ordine = INT32_MAX;
    tenuti.push_back(fine);
    OrdinaEventi(tenuti);
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1,
                                 static_cast<uint8_t>(divisione >> 8), static_cast<uint8_t>(divisione & 0xFF)};
    ScriviChunkTraccia(file, tenuti);
    return platform::ScriviFileBinario(uscita, file);
}

std::string SfizzRender() {
    return (std::filesystem::path(platform::CartellaEseguibile()) / "sfizz_render").string();
}

double Secondi(const std::string& programma, const std::vector<std::string>& argomenti, std::string& errore) {
    const auto inizio = std::chrono::steady_clock::now();
    const platform::RisultatoProgramma r = platform::EseguiProgramma(programma, argomenti);
    const std::chrono::duration<double> durata = std::chrono::steady_clock::now() - inizio;
    if (!r.avviato || r.codiceUscita != 0) errore = programma + ": " + r.errore + r.uscita;
    return durata.count();
}

double Mediana(std::vector<double> x) {
    std::sort(x.begin(), x.end());
    return x[x.size() / 2];
}

void BM_SfzControFluidsynth(benchmark::State& state, const char* banco, uint8_t canale, bool fineTraccia) {
    const std::string cartella = CartellaSfzTim();
    if (cartella.empty() || !std::filesystem::exists(kCanzone) || platform::CercaEseguibile("fluidsynth").empty()) {
        state.SkipWithError("servono i banchi SFZ di prova, la canzone di midifile e fluidsynth");
        return;
    }
    const std::string temp = platform::CartellaTemporanea();
    const std::string midi = temp + "bench_sfz_canzone.mid", wavSfz = temp + "bench_sfz.wav",
                      wavFluid = temp + "bench_fluid.wav";
    if (!CopiaSuUnCanale(midi, canale)) {
        state.SkipWithError("canzone illeggibile");
        return;
    }
    std::vector<std::string> argSfz = {"--sfz", cartella + "/" + banco, "--midi", midi, "--wav", wavSfz,
                                       "--samplerate", "48000"};
    if (fineTraccia) argSfz.push_back("--use-eot");
    const std::vector<std::string> argFluid = {"-ni", "-q", "-g", "1", "-R", "0", "-C", "0", "-r", "48000",
                                               "-O", "float", "-F", wavFluid, kSf2, midi};
    std::vector<double> sfz, fluid;
    std::string errore;
    for (auto _ : state) {
        sfz.push_back(Secondi(SfizzRender(), argSfz, errore));
        fluid.push_back(Secondi(platform::CercaEseguibile("fluidsynth"), argFluid, errore));
        if (!errore.empty()) {
            state.SkipWithError(errore.c_str());
            break;
        }
    }
    if (!sfz.empty() && errore.empty()) {
        state.counters["sfizz_render_s"] = Mediana(sfz);
        state.counters["fluidsynth_s"] = Mediana(fluid);
        state.counters["rapporto"] = Mediana(sfz) / Mediana(fluid);
    }
    std::filesystem::remove(midi);
    std::filesystem::remove(wavSfz);
    std::filesystem::remove(wavFluid);
}

BENCHMARK_CAPTURE(BM_SfzControFluidsynth, piano_eot, "Piano 1.sfz", 0, true)
    ->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SfzControFluidsynth, piano_code, "Piano 1.sfz", 0, false)
    ->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SfzControFluidsynth, batteria_eot, "Standard.sfz", 9, true)
    ->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_SfzControFluidsynth, batteria_code, "Standard.sfz", 9, false)
    ->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
