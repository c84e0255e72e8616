// The repair, style, timing, cut, window, median and wide-bend passes on the dense 16-channel
// song at lengths 1, 2 and 4 (about 200,000, 400,000 and 800,000 events); time per pass
// should grow about as the song does. The busiest-window search is also run on a song with
// a tempo change every bar, side by side with the plain alternative that walks the tempo map
// from the start for every note (TickASecondi per note): counter x_plain says how many
// times faster the one-walk table is.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "analysis/bend_larghi.h"
#include "analysis/midi_taglio.h"
#include "analysis/midi_taglio_tempi.h"
#include "midi/correggi_midi.h"
#include "midi/nome_temp.h"
#include "midi/stili_midi.h"
#include "platform/file_binario.h"
#include "support/canzone_densa.h"

namespace {

namespace fs = std::filesystem;

enum TTempiCanzone { kTempiPochi, kTempoOgniBattuta };

// Channel 0 declares a 12-semitone bend range, so the wide-bend pass has bends to remove.
// With kTempoOgniBattuta the conductor track changes tempo on every bar.
TFileMidiTracce CanzoneDaMisurare(int lunghezza, TTempiCanzone tempi) {
    TFileMidiTracce file = canzone_densa::CanzoneDensa(lunghezza);
    TArrayEventi& canale0 = file.Tracce[1];
    for (uint8_t numero : {101, 100, 6}) {
        TEventoMidi e = canzone_densa::Canale(0, 0xB0, 0, numero, numero == 6 ? 12 : 0);
        e.Ordine = -1;
        canale0.push_back(e);
    }
    if (tempi == kTempoOgniBattuta) {
        const int battute = canzone_densa::kBattutePerLunghezza * lunghezza;
        for (int b = 0; b < battute; ++b) {
            const int tempo = 400000 + (b * 7919) % 200000;
            TEventoMidi e = canzone_densa::MetaDensa(b * canzone_densa::kTickBattuta, 0x51,
                                                     {static_cast<uint8_t>(tempo >> 16), static_cast<uint8_t>(tempo >> 8),
                                                      static_cast<uint8_t>(tempo)});
            e.Ordine = -1;
            file.Tracce[0].push_back(e);
        }
    }
    return file;
}

// One file per length and tempo kind, written once into the private temporary folder.
const std::string& FileCanzone(int lunghezza, TTempiCanzone tempi = kTempiPochi) {
    static std::map<std::pair<int, int>, std::string> file;
    std::string& nome = file[{lunghezza, tempi}];
    if (nome.empty()) {
        TFileMidiTracce canzone = CanzoneDaMisurare(lunghezza, tempi);
        nome = NomeFileTempUnico("bench_densa_", ".mid");
        platform::ScriviFileBinario(nome, ScriviFileMidiTracce(canzone));
    }
    return nome;
}

void Conta(benchmark::State& state) {
    state.counters["events"] = static_cast<double>(canzone_densa::ContaEventi(canzone_densa::CanzoneDensa(static_cast<int>(state.range(0)))));
    state.SetComplexityN(state.range(0));
}

void BM_CorreggiMidi(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string uscita;
        if (!CorreggiMidi(ingresso, uscita)) state.SkipWithError("CorreggiMidi failed");
        fs::remove(uscita);
    }
    Conta(state);
}

void BM_ApplicaStileMidi(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string uscita;
        if (!ApplicaStileMidi(ingresso, stFunk, uscita)) state.SkipWithError("ApplicaStileMidi failed");
        fs::remove(uscita);
    }
    Conta(state);
}

void BM_DurataMidiSecondi(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(DurataMidiSecondi(ingresso));
    Conta(state);
}

void BM_TroncaMidiAtSecondi(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)));
    const double meta = DurataMidiSecondi(ingresso) / 2;
    const std::string uscita = NomeFileTempUnico("bench_tronca_", ".mid");
    for (auto _ : state) {
        if (!TroncaMidiAtSecondi(ingresso, uscita, meta)) state.SkipWithError("TroncaMidiAtSecondi failed");
    }
    fs::remove(uscita);
    Conta(state);
}

void BM_TagliaMidiFinestra(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)));
    const double inizio = DurataMidiSecondi(ingresso) / 2;
    const std::string uscita = NomeFileTempUnico("bench_finestra_", ".mid");
    for (auto _ : state) {
        if (!TagliaMidiFinestra(ingresso, uscita, inizio, 60)) state.SkipWithError("TagliaMidiFinestra failed");
    }
    fs::remove(uscita);
    Conta(state);
}

void BM_InizioAutoFinestraMidi(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(InizioAutoFinestraMidi(ingresso, 60, 1));
    Conta(state);
}

void BM_MedianeNoteCanaliMidi(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TMedianeNote mediane{};
        benchmark::DoNotOptimize(MedianeNoteCanaliMidi(ingresso, mediane));
    }
    Conta(state);
}

void BM_NeutralizzaBendLarghiMidi(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)));
    const std::string uscita = NomeFileTempUnico("bench_bend_", ".mid");
    for (auto _ : state) {
        if (!NeutralizzaBendLarghiMidi(ingresso, uscita, 0)) state.SkipWithError("NeutralizzaBendLarghiMidi failed");
    }
    fs::remove(uscita);
    Conta(state);
}

// The seconds of every non-drum note-on, as the busiest-window search needs them.
double SommaSecondiNote(const midi_taglio::TFileTempi& file, bool tabella) {
    const TSecondiTempo t = midi_taglio::SecondiTempi(file.Tempi, file.Divisione);
    double somma = 0;
    for (const midi_taglio::TTraccia& traccia : file.Tracce) {
        for (const midi_taglio::TEvT& e : traccia.Eventi) {
            if (!midi_taglio::ENotaOn(e) || CanaleStato(e.Dati[0]) == kCanaleBatteria) continue;
            somma += std::floor(tabella ? SecondiAlTick(t, e.Tick)
                                        : midi_taglio::TickASecondi(file.Tempi, file.Divisione, e.Tick));
        }
    }
    return somma;
}

double SecondiDiUnaMisura(const midi_taglio::TFileTempi& file, bool tabella) {
    const auto inizio = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(SommaSecondiNote(file, tabella));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

void SecondiNote(benchmark::State& state, bool tabella) {
    midi_taglio::TFileTempi file;
    if (!midi_taglio::LeggiFileTempi(FileCanzone(static_cast<int>(state.range(0)), kTempoOgniBattuta), file)) {
        state.SkipWithError("unreadable song");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(SommaSecondiNote(file, tabella));
    if (tabella) {
        state.counters["same"] = SommaSecondiNote(file, false) == SommaSecondiNote(file, true);
        state.counters["x_plain"] = SecondiDiUnaMisura(file, false) / SecondiDiUnaMisura(file, true);
    }
    state.counters["tempos"] = static_cast<double>(file.Tempi.Tick.size());
    state.SetComplexityN(state.range(0));
}

void BM_SecondiNoteTabella(benchmark::State& state) { SecondiNote(state, true); }
void BM_SecondiNotePercorsoPiano(benchmark::State& state) { SecondiNote(state, false); }

void BM_InizioAutoFinestraTempiDensi(benchmark::State& state) {
    const std::string& ingresso = FileCanzone(static_cast<int>(state.range(0)), kTempoOgniBattuta);
    for (auto _ : state) benchmark::DoNotOptimize(InizioAutoFinestraMidi(ingresso, 60, 1));
    state.SetComplexityN(state.range(0));
}

#define PASSO(nome) BENCHMARK(nome)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
PASSO(BM_CorreggiMidi);
PASSO(BM_ApplicaStileMidi);
PASSO(BM_DurataMidiSecondi);
PASSO(BM_TroncaMidiAtSecondi);
PASSO(BM_TagliaMidiFinestra);
PASSO(BM_InizioAutoFinestraMidi);
PASSO(BM_MedianeNoteCanaliMidi);
PASSO(BM_NeutralizzaBendLarghiMidi);
PASSO(BM_InizioAutoFinestraTempiDensi);
PASSO(BM_SecondiNoteTabella);
PASSO(BM_SecondiNotePercorsoPiano);

}  // namespace

BENCHMARK_MAIN();
