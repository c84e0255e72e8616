// CreaMidiVariante with every option on, the chain that runs on every option change of the
// audio-to-MIDI window, on a song of about 100k events (eight channels with drums), side by
// side with a plain byte copy of the same file (the floor of any copy).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "midi/nome_temp.h"
#include "platform/cartella_temp.h"
#include "transcription/brano_prova.h"
#include "transcription/variante_midi.h"

namespace {

// 8 channels of notes (one on the drums) over four minutes: note-on and note-off pairs,
// about 100k events in all.
const std::string& BranoGrande() {
    static const std::string percorso = [] {
        const std::string cartella = platform::CartellaTemporanea() + "bench_variante/";
        std::filesystem::create_directories(cartella);
        static const uint8_t kCanali[8] = {0, 1, 2, 3, 4, 5, 6, 9};
        static const uint8_t kProgrammi[8] = {0, 33, 48, 52, 56, 65, 24, 0};
        std::vector<TArrayEventi> tracce(8);
        for (int c = 0; c < 8; ++c) {
            if (kCanali[c] != 9) tracce[c].push_back(canzone_densa::Canale(0, 0xC0, kCanali[c], kProgrammi[c], 0));
            for (int64_t t = 0; t < 240000; t += 40) {
                const uint8_t nota = static_cast<uint8_t>(kCanali[c] == 9 ? 36 + (t / 40) % 8 : 48 + (t / 40) % 24);
                tracce[c].push_back(canzone_densa::Canale(t, 0x90, kCanali[c], nota, 90));
                tracce[c].push_back(canzone_densa::Canale(t + 35, 0x80, kCanali[c], nota, 0));
            }
        }
        brano_prova::ScriviBrano(cartella + "grande.mid", std::move(tracce));
        return cartella + "grande.mid";
    }();
    return percorso;
}

TOpzioniVariante TutteLeOpzioni() {
    TOpzioniVariante o;
    o.Correzioni.fill(true);
    o.CanaliUsati = {0, 1, 2, 3, 4, 5, 6, 9};
    o.Partecipa.assign(8, true);
    o.ProgrammaOriginale = {0, 33, 48, 52, 56, 65, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    o.ProgrammaCanale = o.ProgrammaOriginale;
    o.ProgrammaCanale[0] = 4;
    o.VolumeCanale.fill(120);
    o.TrasposizioneCanale.fill(2);
    o.ProgrammaGM = o.VolumeMidi = o.TonalitaMidi = true;
    o.Stile = 8;
    o.Riverbero = 2;
    o.Kit = 1;
    o.NomeBrano = "grande";
    return o;
}

// The chain's own copy: its doubling step deletes the file it is given.
std::string Copia() {
    const std::string copia = NomeFileTempUnico("zor_midi_variant_", ".mid");
    std::filesystem::copy_file(BranoGrande(), copia);
    return copia;
}

void BM_CreaMidiVarianteTutto(benchmark::State& state) {
    const TOpzioniVariante o = TutteLeOpzioni();
    for (auto _ : state) {
        const std::string copia = Copia();
        std::string risultato;
        int32_t scartate = 0;
        if (!CreaMidiVariante(copia, o, risultato, scartate)) state.SkipWithError("the chain failed");
        std::filesystem::remove(copia);
        std::filesystem::remove(risultato);
    }
}
BENCHMARK(BM_CreaMidiVarianteTutto)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopiaSemplice(benchmark::State& state) {
    for (auto _ : state) std::filesystem::remove(Copia());
}
BENCHMARK(BM_CopiaSemplice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
