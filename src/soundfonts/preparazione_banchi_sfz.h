#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/filo_lavoro.h"

// The in-tune copies of a song's SFZ banks made before a render, at most four banks at a
// time on worker threads, so that the render finds every bank in the cache. The jobs' log
// lines reach TuneLog on the calling thread; a false progress answer stops the pool.

// Progress: jobs finished, banks in the list, a name (always empty here); false stops.
using TBancoAvanzamento = bool (*)(int32_t fatti, int32_t totale, const std::string& nome);

// One bank prepared on a thread of its own (4 MiB stack), marked as a pool thread.
class TBancoJob {
public:
    TBancoJob(std::string banco, std::string sfizzRender, std::string ffmpeg);
    void Avvia();
    void Attendi() { filo_.Attendi(); }
    bool Finito() const { return finito_.load() != 0; }

    std::string Banco, SfizzRender, FFmpeg;
    std::string BancoRisultato, Messaggio;
    bool Riuscito = false;

private:
    void Execute();

    std::atomic<int32_t> finito_{0};
    platform::FiloLavoro filo_;
};

// Passes the pool log, in order, to TuneLog (when set) and empties it.
void InoltraLogBanchi();

// Prepares every bank of the list; returns when all are done or, after a stop, when every
// started job has ended. The callback (may be null) is asked after every 40 ms turn.
void PreparaBanchiSfz(const std::vector<std::string>& banchi, const std::string& sfizzRender, const std::string& ffmpeg,
                      TBancoAvanzamento avanzamento);
