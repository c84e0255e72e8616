// The project's notarel on three real songs of the fetched test data, rendered by fluidsynth
// with the General MIDI bank: how many notes it gets right (F-measure, a note right when one
// of the same pitch starts within 50 ms), for the engine's raw notes and after the clean-up
// side by side, how fast it runs, and how the window's time estimate compares with the real
// time. Each song is one whole run of the program, in order, so that a song's estimate takes
// the speed the run before it measured, as the window does (the first has no run before it).
//
// Counters: durata_s (the audio), F_grezze / F_ripulite, fattore_tempo_reale (run time over
// the audio's length), reale_s (the run), stima_s (the estimate before the run), stima_fissa_s
// (five seconds per second of audio, never under 20), stima_progresso_s (the total the time
// left gives once the engine reports 10 %), and stima_su_reale, progresso_su_reale.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cartella_temp.h"
#include "platform/cartelle_sistema.h"
#include "platform/processo.h"
#include "transcription/brano_prova.h"
#include "transcription/conversione_notarel.h"
#include "transcription/stima_notarel.h"

namespace {

constexpr const char* kBanco = "/usr/share/sounds/sf2/default-GM.sf2";
constexpr int32_t kPercentoProgresso = 10;

struct TCanzone {
    const char* nome;
    const char* midi;  // under the test data's songs
};

const TCanzone kCanzoni[] = {
    {"ItIs (piano)", "HorrorPen/ItIs.mid"},
    {"SpiritWaltz (piano)", "HorrorPen/SpiritWaltz.mid"},
    {"Princess (band)", "Yubatake/Princess.mid"},
};

// The speed the last run measured, as the window keeps it; 0 before any run.
double gVelocita = 0;

std::string Cartella() { return platform::CartellaTemporanea() + "bench_notarel_canzoni/"; }

// The notes that sound as pitches: the drum channel is left out.
std::vector<brano_prova::TNotaProva> NoteIntonate(const std::string& midi) {
    std::vector<brano_prova::TNotaProva> note;
    for (const brano_prova::TNotaProva& n : brano_prova::NoteDelMidi(midi)) {
        if (n.Canale != 9) note.push_back(n);
    }
    return note;
}

std::vector<brano_prova::TNotaProva> NoteGrezze(const std::string& json) {
    std::ifstream in(json);
    const nlohmann::json j = nlohmann::json::parse(in);
    std::vector<brano_prova::TNotaProva> note;
    for (const nlohmann::json& n : j) note.push_back({n["startTimeSeconds"].get<double>(), n["pitchMidi"].get<int32_t>(), 0});
    return note;
}

double F(const std::vector<brano_prova::TNotaProva>& attese, const std::vector<brano_prova::TNotaProva>& trovate) {
    const brano_prova::TPunteggio p = brano_prova::Punteggio(attese, trovate);
    return p.Precisione + p.Richiamo > 0 ? 2 * p.Precisione * p.Richiamo / (p.Precisione + p.Richiamo) : 0;
}

double Secondi(std::chrono::steady_clock::time_point da) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - da).count();
}

void BM_NotarelCanzone(benchmark::State& state) {
    const TCanzone& canzone = kCanzoni[state.range(0)];
    state.SetLabel(canzone.nome);
    const std::string sorgente = std::string(TOBRISA_TESTDATA) + "/midifile/sounds/" + canzone.midi;
    const std::string base = Cartella() + std::to_string(state.range(0));
    std::filesystem::create_directories(Cartella());
    const platform::RisultatoProgramma render =
        platform::EseguiProgramma("fluidsynth", {"-ni", "-g", "0.6", "-r", "22050", "-F", base + ".wav", kBanco, sorgente});
    if (render.codiceUscita != 0 || !std::filesystem::exists(base + ".wav")) {
        state.SkipWithError(("fluidsynth could not render " + sorgente).c_str());
        return;
    }
    const double durata = LeggiDurataAudio(base + ".wav");
    const double stima = StimaTempoNotarel(durata, gVelocita);
    const std::string notarel = platform::CartellaRisorse() + "/tools/notarel/motore/notarel.js";

    for (auto _ : state) {
        double progresso = -1;
        std::string uscita;
        platform::OpzioniProcesso opzioni;
        opzioni.imposta["ZOR_NOTAREL_NOTE_GREZZE"] = base + ".grezze.json";
        const auto inizio = std::chrono::steady_clock::now();
        opzioni.suBlocco = [&](platform::Flusso, std::string_view blocco) {
            uscita.append(blocco);
            if (progresso >= 0) return;
            const int32_t percento = UltimoPercento(uscita);
            if (percento >= kPercentoProgresso) {
                const double trascorsi = Secondi(inizio);
                progresso = trascorsi + RestanteDaProgresso(trascorsi, percento);
            }
        };
        platform::Processo processo;
        if (!processo.Avvia("node", {notarel, base + ".wav", "-o", Cartella()}, opzioni)) {
            state.SkipWithError(processo.Errore().c_str());
            return;
        }
        while (processo.InEsecuzione()) processo.LeggiUscita(50);
        const double reale = Secondi(inizio);
        state.SetIterationTime(reale);
        if (processo.CodiceUscita() != 0) {
            state.SkipWithError(("notarel exit " + std::to_string(processo.CodiceUscita())).c_str());
            return;
        }
        const std::vector<brano_prova::TNotaProva> attese = NoteIntonate(sorgente);
        state.counters["durata_s"] = durata;
        state.counters["F_grezze"] = F(attese, NoteGrezze(base + ".grezze.json"));
        state.counters["F_ripulite"] = F(attese, brano_prova::NoteDelMidi(base + ".mid"));
        state.counters["fattore_tempo_reale"] = reale / durata;
        state.counters["reale_s"] = reale;
        state.counters["stima_s"] = stima;
        state.counters["stima_fissa_s"] = std::max(5 * durata, 20.0);
        state.counters["stima_progresso_s"] = progresso;
        state.counters["stima_su_reale"] = stima / reale;
        state.counters["progresso_su_reale"] = progresso / reale;
        if (const double v = VelocitaMisurataNotarel(durata, reale); v > 0) gVelocita = v;
    }
}

}  // namespace

BENCHMARK(BM_NotarelCanzone)->DenseRange(0, 2)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK_MAIN();
