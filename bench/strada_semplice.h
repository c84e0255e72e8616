#pragma once
// What the "Crea File Audio" benchmarks share: the four-minute 16-channel song (or a song
// named in the environment), a home of their own, the module states reset around a run, and
// the plain road a user would script (one fluidsynth render of the whole song, then an
// ffmpeg MP3 encode).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/bilancia_livelli.h"
#include "analysis/stato_midi_processor.h"
#include "analysis/stato_proteggi_canto.h"
#include "analysis/stato_raddoppio.h"
#include "services/archivio.h"
#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "audio/stato_mixer.h"
#include "balance/regole_volume.h"
#include "midi/passo_midi.h"
#include "midi/stato_midi.h"
#include "pipeline/crea_file_audio.h"
#include "platform/file_binario.h"
#include "platform/processo.h"
#include "support/canzone_densa.h"

namespace strada_semplice {

namespace fs = std::filesystem;

inline const std::string kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
// The dense song's four tempos (120, 128, 112, 136 bpm, a quarter of the bars each) give
// about 1.946 s a bar: 123 bars last about four minutes.
inline constexpr int kBattute = 123;

// "Crea File Audio" on a song as the benchmarks run it: the bank and engine given, the global
// settings file, nothing to do after an export.
struct TCreaFileBench {
    TControlliCreaFile Controlli;
    TFinestraCreaFile Finestra;
};
inline TCreaFileBench CreaFileBench(const std::string& midi, const std::string& banco, int32_t motore) {
    TCreaFileBench b;
    b.Controlli.TestoMidi = midi;
    b.Controlli.TestoSf2 = banco;
    b.Controlli.Motore = motore;
    b.Finestra.PercorsoIni = PercorsoIniPrincipale();
    b.Finestra.FineExport = [](const std::string&, const std::string&, const std::string&) {};
    return b;
}

inline void ReimpostaStati() {
    ReimpostaStatoMidiCorrector();
    ReimpostaStatoMidiProcessor();
    ReimpostaStatoAudioMixer();
    ReimpostaStatoRegoleVolume();
    ReimpostaStatoRaddoppio();
    AzzeraStatoProteggiCanto();
    AzzeraBilanciaLivelli();
    ReimpostaStatoArchivio();
    AzzeraPercorsiDipendenze();
    AzzeraCartelleZor();
}

inline std::vector<uint8_t> Canzone() {
    TFileMidiTracce file;
    file.Intestazione = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 17,
                         canzone_densa::kDivisione >> 8, canzone_densa::kDivisione & 0xFF};
    file.Tracce.push_back(canzone_densa::TracciaDirettore(kBattute));
    for (uint8_t c = 0; c < 16; ++c) file.Tracce.push_back(canzone_densa::TracciaCanale(c, kBattute));
    return ScriviFileMidiTracce(file);
}

// The song a "Crea File Audio" benchmark runs: the file named by TOBRISA_BENCH_SONG when it is
// set (a real song of another shape), else the four-minute 16-channel song. Empty when the
// named file cannot be read.
inline std::vector<uint8_t> CanzoneDelBanco() {
    const char* percorso = std::getenv("TOBRISA_BENCH_SONG");
    if (percorso == nullptr || *percorso == '\0') return Canzone();
    std::vector<uint8_t> contenuto;
    if (!platform::LeggiFileBinario(percorso, contenuto)) contenuto.clear();
    return contenuto;
}

// Copies the last run's diagnostic log to the file TOBRISA_BENCH_LOG names, when it is set,
// so its per-phase times can be read after the benchmark has removed its home.
inline void ConservaLogDelBanco(const std::string& log) {
    const char* copia = std::getenv("TOBRISA_BENCH_LOG");
    if (copia == nullptr || *copia == '\0') return;
    std::error_code errore;
    fs::copy_file(log, copia, fs::copy_options::overwrite_existing, errore);
}

// A home of its own, so the job's settings, archive and folders never touch the user's.
inline fs::path CasaTemporanea(const std::string& prefisso) {
    std::string modello = (fs::temp_directory_path() / (prefisso + "_XXXXXX")).string();
    if (!mkdtemp(modello.data())) return {};
    const fs::path casa = modello;
    fs::create_directories(casa / "Music");
    setenv("HOME", casa.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    return casa;
}

inline double Secondi(std::chrono::steady_clock::time_point inizio) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
}

inline bool Riuscito(const platform::RisultatoProgramma& r) {
    return r.avviato && r.esito == platform::EsitoAttesa::Finito && r.codiceUscita == 0;
}

// fluidsynth -ni -F out.wav -r 48000 SOUNDFONT SONG, then ffmpeg -i out.wav ... out.mp3.
inline bool StradaSemplice(const fs::path& casa, const std::string& midi, const std::string& banco = kSoundFont) {
    const std::string wav = (casa / "out.wav").string();
    const std::string mp3 = (casa / "out.mp3").string();
    fs::remove(wav);
    fs::remove(mp3);
    platform::OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;
    const bool ok = Riuscito(platform::EseguiProgramma(
                        "fluidsynth", {"-ni", "-F", wav, "-r", "48000", banco, midi}, opzioni)) &&
                    Riuscito(platform::EseguiProgramma(
                        "ffmpeg", {"-i", wav, "-c:a", "libmp3lame", "-b:a", "320k", mp3}, opzioni)) &&
                    fs::exists(mp3);
    fs::remove(wav);
    return ok;
}

// The plain road once more, its seconds added to semplice; false, with the run marked as
// failed, when it did not produce its MP3.
inline bool CronometraStradaSemplice(benchmark::State& stato, const fs::path& casa, const std::string& midi,
                                     double& semplice) {
    const auto inizio = std::chrono::steady_clock::now();
    const bool ok = StradaSemplice(casa, midi);
    semplice += Secondi(inizio);
    if (!ok) stato.SkipWithError("fluidsynth or ffmpeg failed");
    return ok;
}

// With TOBRISA_BENCH_CONSERVA set to a folder, the job's diagnostic log and product of the
// last run of each kind (nome) are copied there, so that two builds' gains and loudness can
// be compared afterwards.
inline void ConservaProdotti(const std::string& nome, const std::string& log, const std::string& prodotto) {
    const char* cartella = std::getenv("TOBRISA_BENCH_CONSERVA");
    if (cartella == nullptr || *cartella == '\0') return;
    std::error_code errore;
    fs::create_directories(cartella, errore);
    fs::copy_file(log, fs::path(cartella) / (nome + "_log.txt"), fs::copy_options::overwrite_existing, errore);
    fs::copy_file(prodotto, fs::path(cartella) / (nome + fs::path(prodotto).extension().string()),
                  fs::copy_options::overwrite_existing, errore);
}

// The counters both benchmarks report: the mean seconds of each road and their ratio.
inline void ContatoriRapporto(benchmark::State& stato, double nostro, double semplice) {
    const double n = static_cast<double>(stato.iterations());
    if (n <= 0) return;
    stato.counters["nostro_s"] = nostro / n;
    stato.counters["semplice_s"] = semplice / n;
    stato.counters["nostro/semplice"] = semplice > 0 ? nostro / semplice : 0;
}

}  // namespace strada_semplice
