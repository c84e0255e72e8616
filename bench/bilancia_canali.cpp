// The stem balancing (every rule but Q) on 16 float stems of four minutes, rendered once from
// the dense 16-channel song with fluidsynth and TimGM6mb and registered as the export job
// registers them: the door of engines 1 and 2 (BilanciaCanali) and engine 0's step
// (PassoMotoreZero: diagnoses, then the balancing), beside the plain road a user would
// script: one ffmpeg ebur128 measure and one ffmpeg volume pass per stem, one after the
// other. Every iteration starts from fresh copies of the rendered stems and a cold loudness
// cache. Counters per run: the ffmpeg processes (and how many of them were loudness
// measures) and the fluidsynth processes the balancing starts, counted by stand-ins that run
// the real programs, and the share of loudness look-ups served by the run's cache.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "midi/evento_midi.h"
#include "services/percorsi_programmi.h"
#include "audio/esegui_ffmpeg.h"
#include "services/log_diagnosi.h"
#include "audio/stato_mixer.h"
#include "balance/bilancia_canali.h"
#include "balance/cache_loudness.h"
#include "balance/ingressi_bilanciamento.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "balance/regole_volume.h"
#include "platform/cartella_temp.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "support/canzone_densa.h"

namespace {

namespace fs = std::filesystem;

const std::string kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// About 1.946 s a bar over the dense song's four tempos: 123 bars last four minutes.
constexpr int kBattute = 123;

struct TBanco {
    fs::path Cartella;
    std::string Midi;
    std::vector<std::string> Originali;  // rendered stems, never touched
    std::vector<std::string> Stem;       // the copies an iteration balances
    std::vector<std::string> MidiCanali;
    std::string FFmpeg;      // stand-ins that count and run the real programs
    std::string Fluidsynth;
    std::string Conteggio;   // one line per process: the program's name and its arguments
    TTestiGriglia Griglia;
    std::string Errore;
};

std::string Contatore(const TBanco& b, const std::string& nome, const std::string& vero) {
    const std::string percorso = (b.Cartella / nome).string();
    std::ofstream(percorso) << "#!/bin/sh\necho \"" << nome << " $*\" >> '" << b.Conteggio << "'\nexec '" << vero
                            << "' \"$@\"\n";
    fs::permissions(percorso, fs::perms::owner_all);
    return percorso;
}

TFileMidiTracce Canzone(int canale) {
    TFileMidiTracce file;
    file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<uint8_t>(canale < 0 ? 17 : 2),
                         canzone_densa::kDivisione >> 8, canzone_densa::kDivisione & 0xFF};
    file.Tracce.push_back(canzone_densa::TracciaDirettore(kBattute));
    for (uint8_t c = 0; c < 16; ++c) {
        if (canale < 0 || c == canale) file.Tracce.push_back(canzone_densa::TracciaCanale(c, kBattute));
    }
    return file;
}

void ScriviMidi(const std::string& percorso, int canale) {
    TFileMidiTracce file = Canzone(canale);
    const std::vector<uint8_t> byte = ScriviFileMidiTracce(file);
    std::ofstream(percorso, std::ios::binary) << std::string(byte.begin(), byte.end());
}

std::vector<std::string> ArgomentiRender(const std::string& wav, const std::string& midi) {
    return {"-ni", "-q", "-g", "0.5", "-r", "44100", "-O", "float", "-T", "wav", "-F", wav, kSoundFont, midi};
}

// Renders the 16 channels at once, then registers each render as the export job does.
void Renderizza(TBanco& b) {
    std::vector<std::unique_ptr<platform::Processo>> render;
    for (int c = 0; c < 16; ++c) {
        b.MidiCanali.push_back((b.Cartella / ("canale" + std::to_string(c + 1) + ".mid")).string());
        ScriviMidi(b.MidiCanali.back(), c);
        b.Originali.push_back((b.Cartella / ("rendered_ch" + std::to_string(c + 1) + ".wav")).string());
        b.Stem.push_back((b.Cartella / ("brano_ch" + std::to_string(c + 1) + ".wav")).string());
        platform::OpzioniProcesso opzioni;
        opzioni.catturaUscita = false;
        render.push_back(std::make_unique<platform::Processo>());
        render.back()->Avvia(platform::CercaEseguibile("fluidsynth"), ArgomentiRender(b.Originali.back(), b.MidiCanali.back()),
                             opzioni);
    }
    for (auto& r : render) {
        platform::AttendiProcesso(*r);
        if (r->CodiceUscita() != 0) b.Errore = "render non riuscito";
    }
}

void Registra(const TBanco& b) {
    PulisciRenderParti();
    PulisciRenderPiatti();
    for (int c = 0; c < 16; ++c) {
        const std::vector<std::string> argomenti = ArgomentiRender(b.Stem[c], b.MidiCanali[c]);
        if (c == kCanaleBatteria) {
            RegistraRenderPiatti(b.Fluidsynth, argomenti, b.MidiCanali[c], b.Stem[c]);
        } else {
            RegistraRenderParte(b.Fluidsynth, argomenti, b.MidiCanali[c], b.Stem[c], c, 1.0, false);
        }
    }
}

TBanco& Banco() {
    static TBanco b = [] {
        TBanco x;
        x.Cartella = fs::path(platform::CartellaTemporanea()) / "bench_bilancia_canali";
        fs::remove_all(x.Cartella);
        fs::create_directories(x.Cartella);
        x.Conteggio = (x.Cartella / "processi.txt").string();
        x.FFmpeg = Contatore(x, "ffmpeg", platform::CercaEseguibile("ffmpeg"));
        x.Fluidsynth = Contatore(x, "fluidsynth", platform::CercaEseguibile("fluidsynth"));
        x.Midi = (x.Cartella / "brano.mid").string();
        ScriviMidi(x.Midi, -1);
        Renderizza(x);
        x.Griglia.Colonne = 6;
        x.Griglia.Righe.assign(18, std::vector<std::string>(6));
        for (int c = 0; c < 16; ++c) {
            x.Griglia.Righe[static_cast<size_t>(c + 2)][2] =
                "Parte (" + std::to_string(c == kCanaleBatteria ? 0 : canzone_densa::kProgrammi[c]) + ")";
            x.Griglia.Righe[static_cast<size_t>(c + 2)][3] = "100";
        }
        return x;
    }();
    return b;
}

void Ripristina(const TBanco& b) {
    for (size_t i = 0; i < b.Stem.size(); ++i) fs::copy_file(b.Originali[i], b.Stem[i], fs::copy_options::overwrite_existing);
    std::ofstream(b.Conteggio, std::ios::trunc);
}

struct TConteggi {
    int64_t FFmpeg = 0;
    int64_t Misure = 0;  // ffmpeg ebur128 runs
    int64_t Fluidsynth = 0;
};

TConteggi Conta(const TBanco& b) {
    TConteggi n;
    std::ifstream file(b.Conteggio);
    for (std::string riga; std::getline(file, riga);) {
        if (riga.rfind("ffmpeg ", 0) == 0) ++n.FFmpeg;
        if (riga.rfind("ffmpeg ", 0) == 0 && riga.find("ebur128") != std::string::npos) ++n.Misure;
        if (riga.rfind("fluidsynth ", 0) == 0) ++n.Fluidsynth;
    }
    return n;
}

// Cache hits of the run's measurements, as the measurement logs them.
int64_t SuccessiCache() {
    std::ifstream log(PercorsoLogDiagnosi());
    int64_t successi = 0;
    for (std::string riga; std::getline(log, riga);) {
        const size_t p = riga.find("loudness: ");
        if (p != std::string::npos && riga.find(" file dalla cache") != std::string::npos) {
            successi += std::atoll(riga.c_str() + p + 10);
        }
    }
    return successi;
}

// One balancing door run on fresh copies per iteration, with a cold loudness cache.
void Bilanciamento(benchmark::State& state,
                   const std::function<void(const TBanco&, const TControlliBilanciamento&)>& porta) {
    TBanco& b = Banco();
    if (!b.Errore.empty()) {
        state.SkipWithError(b.Errore.c_str());
        return;
    }
    PathFFmpeg = b.FFmpeg;
    ReimpostaStatoRegoleVolume();
    ImpostaBilanciaAttiva(true);
    StatoAudioMixer.Interruttori.MixerGuidaRiferimento = -1;
    TControlliBilanciamento controlli;
    controlli.Motore = 1;
    controlli.Griglia = &b.Griglia;
    controlli.CursoreBatteria = 90;
    controlli.Midi = b.Midi;
    TConteggi n;
    int64_t successi = 0;
    int64_t iterazioni = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Ripristina(b);
        Registra(b);
        AzzeraCacheLoudness();
        const std::string log = (b.Cartella / "brano_Files" / "brano_log_diagnosi.txt").string();
        fs::remove(log);
        ApriLogDiagnosi(b.Midi);
        state.ResumeTiming();
        porta(b, controlli);
        state.PauseTiming();
        const TConteggi giro = Conta(b);
        n.FFmpeg += giro.FFmpeg;
        n.Misure += giro.Misure;
        n.Fluidsynth += giro.Fluidsynth;
        successi += SuccessiCache();
        ++iterazioni;
        if (!UltimoBilancia.UltimoBilanciaValido) state.SkipWithError("bilanciamento non valido");
        state.ResumeTiming();
    }
    ApriLogDiagnosi("");
    PulisciRenderParti();
    PulisciRenderPiatti();
    const double giri = static_cast<double>(iterazioni);
    state.counters["ffmpeg"] = static_cast<double>(n.FFmpeg) / giri;
    state.counters["misure_ffmpeg"] = static_cast<double>(n.Misure) / giri;
    state.counters["fluidsynth"] = static_cast<double>(n.Fluidsynth) / giri;
    state.counters["cache_hit_rate"] =
        n.Misure + successi > 0 ? static_cast<double>(successi) / static_cast<double>(n.Misure + successi) : 0.0;
}

void BM_BilanciaCanali(benchmark::State& state) {
    Bilanciamento(state, [](const TBanco& b, const TControlliBilanciamento& controlli) {
        BilanciaCanali(b.Stem, b.Midi, controlli);
    });
}

// Engine 0's step on the same stems: the diagnoses measure every stem, the balancing that
// follows finds them in the cache.
void BM_PassoMotoreZero(benchmark::State& state) {
    Bilanciamento(state, [](const TBanco& b, const TControlliBilanciamento& controlli) {
        InizioMotoreZero = platform::TickCountMs();
        PassoMotoreZero(b.Stem, controlli);
    });
}

// One ebur128 measure and one volume pass per stem, one after the other.
void BM_MisuraEVolumeInSequenza(benchmark::State& state) {
    TBanco& b = Banco();
    if (!b.Errore.empty()) {
        state.SkipWithError(b.Errore.c_str());
        return;
    }
    const std::string ffmpeg = platform::CercaEseguibile("ffmpeg");
    for (auto _ : state) {
        state.PauseTiming();
        Ripristina(b);
        state.ResumeTiming();
        for (const std::string& stem : b.Stem) {
            std::string uscita;
            EseguiFFmpeg(ffmpeg, {"-nostats", "-i", stem, "-af", "ebur128", "-f", "null", "-"}, uscita);
            EseguiFFmpeg(ffmpeg, {"-nostats", "-y", "-i", stem, "-af", "volume=-1.5dB", "-c:a", "pcm_f32le", stem + "_norm.wav"},
                         uscita);
            fs::rename(stem + "_norm.wav", stem);
        }
    }
}

}  // namespace

BENCHMARK(BM_BilanciaCanali)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_PassoMotoreZero)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_MisuraEVolumeInSequenza)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
