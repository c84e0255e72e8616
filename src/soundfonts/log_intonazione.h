#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The tuning analysis runs the same code on the GUI thread, inside a per-renderer worker and
// inside the bank-preparation pools. Its log lines and its question whether it may go on are
// therefore routed by the calling thread: a pool thread writes to the shared pool log and
// obeys the pool's abort flag, a worker thread to its own log and abort flag, the GUI thread
// to the hooks below.

// Every tuning log line begins with this.
inline constexpr const char* kPrefissoIntonazione = "intonazione: ";

// What a parallel tuning worker shares with the analysis running on its thread. Only that
// thread writes Log until the worker is done; Annulla is written by the GUI thread.
struct TLogWorkerTune {
    std::vector<std::string> Log;
    std::atomic<int32_t> Annulla{0};  // 1 = stop
};

using TTuneLog = std::function<void(const std::string& riga)>;
using TTuneContinua = std::function<bool()>;
// name=value pairs: the probe cache and the corrections per rendered MIDI and channel.
using TListaTune = std::map<std::string, std::string>;

// Hooks of the GUI-thread analysis, set on the GUI thread and never reset here. An empty
// TuneLog drops the lines; an empty TuneContinua always goes on.
extern TTuneLog TuneLog;
extern TTuneContinua TuneContinua;

// The bank pools' shared log, guarded by BloccoLogIntonazione (which the bank tuning table
// also takes). Drained on the GUI thread under the same lock.
extern std::mutex BloccoLogIntonazione;
extern std::vector<std::string> LogPoolIntonazione;
// 0 = the pool jobs go on, 1 = they stop.
extern std::atomic<int32_t> AnnullaPoolIntonazione;

// Per-thread state: each thread sees its own caches (absent until made), worker and pool flag.
extern thread_local std::optional<TListaTune> CacheSondeTune;
extern thread_local std::optional<TListaTune> CacheTuneCanali;
extern thread_local TLogWorkerTune* WorkerTuneCorrente;
extern thread_local bool ThreadPoolIntonazione;
// While set, LogIntonazione also copies each message of the calling thread here (without the
// prefix): a probe measured once for the whole run hands its lines on to every thread that
// takes its result.
extern thread_local std::vector<std::string>* RigheCopiateIntonazione;

// "intonazione: " + messaggio, to the pool log, the current worker's log or TuneLog,
// by the calling thread; dropped when none applies.
void LogIntonazione(const std::string& messaggio);

// Whether the analysis on the calling thread may go on: the pool's abort flag, the worker's
// abort flag, or TuneContinua (true when empty).
bool ContinuaIntonazione();

// At the start of every render run: stops every parallel worker, empties the calling thread's
// probe and correction caches (making them when absent), the probes shared between threads and
// the registry of renders, so nothing of one run leaks into the next.
void NuovaAnalisiIntonazione();

// The NRPN numbers the tuning checks accept as harmless: MSB 1 with LSB 8, 9, 10, 32 or 33.
bool NrpnConsentito(int32_t msb, int32_t lsb);
