#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "ai/dispositivi_ia.h"

// The job behind "Inventa da audio": separate a song's vocals, optionally transcribe its
// lyrics, and either let Stable Audio generate a new backing from the vocal-free stem (in one
// run, or in parts that are joined) or keep the stem as a backing. It runs the AI engine's
// programs one after the other on a thread of its own, turns their console progress into one
// percentage with an estimate of the time left, puts the result in place with its title
// file, appends the run report beside the song and tells its receiver how the run ended.
// The owner starts it, may ask it to stop, and destroys it after the end was reported (never
// from inside a notification, which the job's thread waits for).

struct TIngressiInventa {
    std::string Python;       // the engine's python
    std::string StableAudio;  // the generation program; "" for a backing only
    std::string Ingresso;     // the song
    double Variazione = 0;    // the generation's init-noise level
    std::string Destinazione;
    bool Genera = true;       // false: the vocal-free backing only
    std::string Prompt;
    std::string Modello;      // "medium" or "small-music"; "" for a backing only
    bool SenzaModello = false;  // the engine has no generation model: it re-shapes the input
    std::string CartellaHelper;  // ends with "/"
    std::string CartellaDati;    // model weights
    bool PesiMancanti = false;   // download the weights first
    bool AmbientePesi = false;   // HF_HOME and HF_HUB_OFFLINE for the generation runs
    bool Anteprima = false;      // generate from a 120-second excerpt
    bool Trascrivi = false;
    std::string Lingua;          // "auto" or a language code
    std::string IndirizzoPesi;   // the weights server
};

// What the job tells the window, on the GUI thread.
struct TRicevitoreInventa {
    std::function<void(int32_t percento, const std::string& passo, int32_t secondiRestanti, int64_t trascorsi)>
        ProgressoWorker;
    std::function<void(bool ok, bool annullato, const std::string& destinazione, const std::string& errore,
                       bool testiOk, const std::string& erroreTesti)>
        FineWorker;
};

// The percentage written by the digits just before the last "%|" of a chunk, or -1.
int32_t PercentualeDaRiga(std::string_view blocco);

// The parts a split run announced ("PART|name|seconds"); seconds below 1 or unreadable are 120.
struct TParteInventa {
    std::string Nome;
    int32_t Secondi = 0;
};
std::vector<TParteInventa> PartiDaUscita(std::string_view uscita);

class TInventaWorker {
public:
    TInventaWorker(TRicevitoreInventa ricevitore, TIngressiInventa ingressi);
    ~TInventaWorker();
    TInventaWorker(const TInventaWorker&) = delete;
    TInventaWorker& operator=(const TInventaWorker&) = delete;

    void Avvia();
    void Termina() { fermati_ = true; }  // looked at on every turn of a run
    void Attendi();

    // One run of a program from inizio to fine percent, its output kept (last 3000 bytes) in
    // uscita. False when stopped; a non-zero exit code throws with the output's last 600 bytes.
    bool Esegui(const std::string& programma, const std::vector<std::string>& argomenti, int32_t inizio, int32_t fine,
                std::string& uscita, bool ambientePesi);
    // The same on a device ("@DEV@" in the arguments); a failing GPU run is repeated on the CPU.
    bool EseguiDev(const std::string& programma, std::vector<std::string> argomenti, const std::string& dispositivo,
                   int32_t inizio, int32_t fine, std::string& uscita, bool ambientePesi);
    // Whole seconds of a WAV, read by the engine's python; 0 when it cannot be read.
    int32_t DurataWav(const std::string& wav);
    void RilevaDispositivi();
    void ScriviLog();

    // Progress and outcome, read by the notifications and the report.
    std::string TestoPasso;
    int32_t Percento = 0;
    int32_t SecondiRestanti = -1;
    TDatiLogInventa Log;
    bool TestiOk = false;

private:
    void Execute();
    void Pipeline();
    void Separazione(int32_t inizio, int32_t fine);
    void Testi(int32_t inizio, int32_t fine);
    bool Generazione(int32_t inizio);
    bool GenerazioneInParti(const std::string& base, int32_t inizio, const std::string& prompt, const std::string& rumore,
                            const std::string& etichetta);
    void Notifica();
    void Passo(const std::string& italiano, const std::string& inglese);

    TRicevitoreInventa ricevitore_;
    TIngressiInventa in_;
    std::atomic<bool> fermati_{false};
    std::thread filo_;
    uint64_t inizioTick_ = 0, inizioCorsa_ = 0, inizioPasso_ = 0;
    std::string lavoro_, parte_, stem_, voci_;
    std::string uscita_, uscitaLaterale_;
};
