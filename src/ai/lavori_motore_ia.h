#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

// The two background jobs of the AI engine's upkeep: the weights repair (zor_pesi.py
// "ripara") and the engine installer (installa_motore_macos.sh through bash). Each runs its
// script on a thread of its own, reads its output line by line (a line ends at every LF or
// CR, so each redraw of a progress bar is a line) and reports to its receiver on the GUI
// thread. The owner starts it, may ask it to stop, and destroys it once the end was reported
// (never from inside a notification, which the job's thread waits for).

// What the weights job tells the window.
struct TRicevitorePesi {
    std::function<void(int32_t percento)> ProgressoPesi;
    std::function<void(bool ok, bool annullato, const std::string& errore)> FinePesi;
};

class TScaricaPesiWorker {
public:
    TScaricaPesiWorker(TRicevitorePesi ricevitore, std::string python, std::string cartellaHelper,
                       std::string cartellaDati, std::string modello, std::string indirizzo);
    ~TScaricaPesiWorker();
    TScaricaPesiWorker(const TScaricaPesiWorker&) = delete;
    TScaricaPesiWorker& operator=(const TScaricaPesiWorker&) = delete;

    void Avvia();
    void Termina() { fermati_ = true; }  // looked at every 100 ms at least
    void Attendi();                      // until the job's thread has ended

    // One output line: "<n>%|..." is progress, "ERRORE..." the error to show at the end.
    void ElaboraRiga(std::string_view riga);

    int32_t Percento = -1;
    std::string UltimaRiga, RigaErrore;
    bool Ok = false, Annullato = false;

private:
    void Execute();

    TRicevitorePesi ricevitore_;
    std::string python_, helper_, dati_, modello_, indirizzo_;
    std::atomic<bool> fermati_{false};
    std::thread filo_;
};

// What the installer job tells the window.
struct TRicevitoreMotore {
    std::function<void(int32_t percento, const std::string& passo)> ProgressoInstallazione;
    std::function<void(bool ok, bool annullato, const std::string& errore)> FineInstallazione;
};

class TInstallaMotoreWorker {
public:
    // Success needs a "MOTORE_OK" line, exit code 0 and the engine's python afterwards.
    TInstallaMotoreWorker(TRicevitoreMotore ricevitore, std::string script, std::string python);
    ~TInstallaMotoreWorker();
    TInstallaMotoreWorker(const TInstallaMotoreWorker&) = delete;
    TInstallaMotoreWorker& operator=(const TInstallaMotoreWorker&) = delete;

    void Avvia();
    void Termina() { fermati_ = true; }
    void Attendi();

    // One output line: "MOTORE_OK", "ERRORE...", or "=== n/8 step ===".
    void ElaboraRiga(std::string_view riga);

    std::string TestoPasso;
    int32_t Percento = 0;
    std::string RigaErrore, UltimaRiga;
    bool MotoreOk = false, Annullato = false;
    int CodiceUscita = -1;

private:
    void Execute();

    TRicevitoreMotore ricevitore_;
    std::string script_, python_;
    std::atomic<bool> fermati_{false};
    std::thread filo_;
};
