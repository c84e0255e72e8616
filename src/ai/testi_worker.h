#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

// The lyrics editor's transcription job: separates the song's vocals on the processor when
// the vocals file does not exist yet, then runs the transcription script on them, which
// writes the song's transcription JSON. It reports to its receiver on the GUI thread; the
// owner destroys it after the end was reported (never from inside a notification).

struct TRicevitoreTesti {
    std::function<void(int32_t percento, const std::string& fase)> ProgressoWorker;
    std::function<void(bool ok, bool annullato, const std::string& errore)> FineWorker;
};

class TTestiWorker {
public:
    TTestiWorker(TRicevitoreTesti ricevitore, std::string python, std::string cartellaHelper, std::string audio,
                 std::string voce, std::string json, std::string lingua, std::string cartellaModelli);
    ~TTestiWorker();
    TTestiWorker(const TTestiWorker&) = delete;
    TTestiWorker& operator=(const TTestiWorker&) = delete;

    void Avvia();
    void Termina() { fermati_ = true; }
    void Attendi();

    // One program from inizio to fine percent; false when stopped, a non-zero exit throws.
    bool Esegui(const std::string& programma, const std::vector<std::string>& argomenti, int32_t inizio, int32_t fine,
                std::string& uscita);

    std::string FFase;
    int32_t FProgresso = 0;
    std::string FErrore;
    bool FAnnullato = false;

private:
    void Execute();
    void Passi(const std::string& lavoro);
    void NotificaProgresso();

    TRicevitoreTesti ricevitore_;
    std::string python_, helper_, audio_, voce_, json_, lingua_, modelli_;
    std::atomic<bool> fermati_{false};
    std::thread filo_;
};
