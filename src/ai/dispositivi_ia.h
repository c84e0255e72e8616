#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The device each AI program runs on, chosen from the GPU probe of the engine's helper
// scripts, and the plain-text report that every run of the AI pipeline appends to the song's
// log. Neither can fail a run.

// The n-th "|" field of a line (from 0); "" when the line has fewer fields.
std::string CampoPipe(std::string_view riga, int n);

// What the probe answered: a usable GPU with its free memory, or why none is used.
struct TRispostaGpu {
    bool Trovata = false;
    std::string Nome;
    double LiberaGB = 0;
    std::string Motivo;
};
// Runs python with helper folder + "zor_gpu.py" and reads its first "GPU|name|reason|free" line.
TRispostaGpu RilevaGpuHelper(const std::string& python, const std::string& cartellaHelper);
// The answer read from the probe's standard output.
TRispostaGpu RispostaGpuDaUscita(std::string_view uscita);

// "cpu" or "cuda" for each program, and what the probe found.
struct TDispositiviIA {
    std::string Demucs, Whisper, StableAudio;
    std::string DescrizioneGpu;
};
// Demucs needs 4 GB free, Whisper 3, Stable Audio 12 with the "medium" model and 6 otherwise.
TDispositiviIA ScegliDispositivi(const TRispostaGpu& risposta, const std::string& modello);

// "%d min %.2d s", or "%d h %.2d min %.2d s" from one hour, of milliseconds rounded to seconds.
std::string FormattaDurata(int64_t millisecondi);
// Line feeds as blanks, trimmed, cut to 300 characters followed by "..." when longer.
std::string AccorciaTesto(std::string_view testo);

// Everything one entry of the run report says. Durations in milliseconds (0: the step did not
// run); an empty device means the choice never ran.
struct TDatiLogInventa {
    std::string Inizio;          // "dd-mm-yyyy hh:nn:ss"
    std::string Ingresso;        // the song's audio file
    double DurataBaseSec = 0;    // the backing's length
    bool Genera = true;          // false: backing only, no generation
    std::string Modello;
    bool SenzaModello = false;   // the engine re-shaped the input: no model generated anything
    double Variazione = 0;
    bool Anteprima = false;      // the 120 s excerpt
    std::string Prompt;
    bool Testi = false;          // lyrics transcribed
    std::string Lingua;
    std::string Processore;      // ModelloCpu
    int Thread = 0;
    double MemoriaTotaleGB = -1;
    TDispositiviIA Dispositivi;
    bool SeparazioneCentro = false;  // the centre cancel instead of Demucs
    std::string MotivoCentro;        // why, as the separation program said
    std::string NotaGpu;
    int64_t MsDownload = 0, MsSeparazione = 0, MsTesti = 0, MsGenerazione = 0, MsTotale = 0;
    double SecIngressoGenerazione = 0;
    std::string ErroreTesti;
    bool Annullato = false;
    std::string Errore;
    std::string Fase;            // the step in progress
    int64_t MsFase = 0;          // since that step started
};
// The entry's lines, each ending with a line feed, the last one empty.
std::string TestoLogInventa(const TDatiLogInventa& dati);
// Appends the entry to <folder>/<base>_Files/<base>.log beside the song; every error is ignored.
void ScriviLogInventa(const TDatiLogInventa& dati);
