// "Esporta MIDI corretto" on a 4-minute, 16-channel song (120 bars of eighth notes at 120 bpm,
// a volume per channel) whose role balance is read from its preview cache, beside the plain
// road of one IsolaCanaleMidi + CreaMidiModificato per used channel.
//
// BM_Esporta/u: the whole export with the balance read from the cache and written as CC7, u = 1
// with humanisation and family corrections, u = 0 without. BM_StradaSemplice: isolation and the
// modified copy alone. The ratio of the two is the export's overhead.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/isola_canale.h"
#include "analysis/midi_modificato.h"
#include "midi/nome_temp.h"
#include "pipeline/cache_preascolto.h"
#include "pipeline/esporta_midi.h"
#include "pipeline/griglia_canali.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "services/sidecar.h"
#include "midi/passo_midi.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBattute = 120;

TEventoMidi Evento(int64_t tick, uint8_t tipo, uint8_t canale, uint8_t d1, uint8_t d2, int32_t ordine) {
    TEventoMidi e;
    e.Tick = tick;
    e.Tipo = tipo;
    e.Canale = canale;
    e.Dato1 = d1;
    e.Dato2 = d2;
    e.Ordine = ordine;
    return e;
}

// Format 1: a tempo track and one track per channel, each in tick order.
std::vector<uint8_t> Canzone() {
    TFileMidiTracce file;
    file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17, 480 >> 8, 480 & 0xFF};
    TEventoMidi tempo;
    tempo.Tipo = 0xFF;
    tempo.TipoMeta = 0x51;
    tempo.Dati = {0x07, 0xA1, 0x20};
    TEventoMidi fine;
    fine.Tipo = 0xFF;
    fine.TipoMeta = kMetaFineTraccia;
    file.Tracce.push_back({tempo, fine});
    for (uint8_t c = 0; c < 16; ++c) {
        TArrayEventi t{Evento(0, 0xC0, c, static_cast<uint8_t>(c * 8), 0, 0), Evento(0, 0xB0, c, 7, 100, 1)};
        for (int i = 0; i < kBattute * 8; ++i) {
            const auto nota = static_cast<uint8_t>(c == 9 ? 36 + i % 6 : 48 + (i * 7 + c) % 24);
            t.push_back(Evento(i * 240, 0x90, c, nota, static_cast<uint8_t>(70 + i % 30), 2 * i + 2));
            t.push_back(Evento(i * 240 + 200, 0x80, c, nota, 0, 2 * i + 3));
        }
        fine.Tick = t.back().Tick;
        t.push_back(fine);
        file.Tracce.push_back(std::move(t));
    }
    return ScriviFileMidiTracce(file);
}

struct TBrano {
    std::string Midi;
    TCanaliInfoArray Info{};
};

const TBrano& Brano() {
    static const TBrano brano = [] {
        TBrano b;
        const std::string cartella = NomeFileTempUnico("bench_esporta_", "");
        fs::create_directories(cartella);
        b.Midi = cartella + "/brano.mid";
        platform::ScriviFileBinario(b.Midi, Canzone());
        AnalizzaMidiCanali(b.Midi, b.Info);
        // The balance as a preview leaves it: a static level and a curve per channel.
        fs::create_directories(CartellaFilesDelMidi(b.Midi));
        platform::FileIni cache(PercorsoCachePreascolto(b.Midi));
        cache.WriteString("BilanciamentoAudio", "Firma", "F");
        std::string curva;
        for (int i = 0; i < 2400; ++i) curva += (i ? ";" : "") + std::to_string(-(i % 60) / 10) + ".00";
        for (int n = 1; n <= 16; ++n) {
            cache.WriteString("BilanciamentoAudio", "Ch" + std::to_string(n), "-3");
            cache.WriteString("BilanciamentoAudio", "RuoliCh" + std::to_string(n), curva);
        }
        cache.UpdateFile();
        return b;
    }();
    return brano;
}

void BM_Esporta(benchmark::State& state) {
    const TBrano& b = Brano();
    const TTestiGriglia griglia = GrigliaCanaliIniziale();
    TIngressiEsportaMidi in;
    in.Midi = b.Midi;
    in.Uscita = NomeMidiCorretto(b.Midi);
    in.Canali = b.Info;
    in.Griglia = &griglia;
    in.Scelta.Umanizzazione = in.Scelta.CorrezioniFamiglia = state.range(0) != 0;
    for (auto _ : state) {
        TBilanciamentoEsporta bilancio;
        if (!BilanciamentoDaCachePreascolto(b.Midi, "F", bilancio.Mediane, bilancio.Curve)) {
            state.SkipWithError("balance not read");
            break;
        }
        in.Bilanciamento = &bilancio;
        if (EsportaMidiCorretto(in) != TEsitoEsportaMidi::Scritto) state.SkipWithError("not written");
    }
}

void BM_StradaSemplice(benchmark::State& state) {
    const TBrano& b = Brano();
    for (auto _ : state) {
        for (int32_t c = 0; c < 16; ++c) {
            if (!b.Info[static_cast<size_t>(c)].Usato) continue;
            std::string isolato, modificato;
            if (IsolaCanaleMidi(b.Midi, c, isolato) && CreaMidiModificato(isolato, {}, 0, modificato, false))
                platform::Elimina(modificato);
            platform::Elimina(isolato);
        }
    }
}

}  // namespace

BENCHMARK(BM_StradaSemplice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Esporta)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
