#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/filo_lavoro.h"
#include "soundfonts/info_sf2.h"
#include "soundfonts/qualita_sf.h"

// The quality of many banks measured on worker threads: each job carries its own inputs and
// receives its own results, so the workers share nothing; the calling (GUI) thread polls
// every 5 ms and pumps its events in between.

enum TTipoAnalisiSF { asSF2, asSFZ };

struct TJobAnalisiSF {
    std::string Percorso;
    TTipoAnalisiSF Tipo = asSF2;
    bool Batteria = false;              // measured as the drum family
    std::unique_ptr<TInfoSF2> Info;     // an SF2 job's loaded SoundFont; null when loading failed
    TQualitaSF Qualita = QualitaVuota();  // an SFZ job's result
    std::string Errore;                 // the message of a job that raised
    std::vector<int32_t> Famiglie;      // the families an SF2 job measures
    std::vector<TQualitaSF> Risultati;  // one per family, General MIDI banks only
};

// The pool writes into the elements: the array must not change during the call.
using TJobsAnalisiSF = std::vector<TJobAnalisiSF>;
using PJobAnalisiSF = TJobAnalisiSF*;
using TPompaAnalisiSF = std::function<void()>;

// One job on a thread of its own with a 4 MiB stack.
class TWorkerSF {
public:
    explicit TWorkerSF(PJobAnalisiSF job);
    void Avvia();
    void Attendi() { filo_.Attendi(); }
    bool Finito() const { return FFinito.load() != 0; }

private:
    void Execute();

    PJobAnalisiSF FJob;
    std::atomic<int32_t> FFinito{0};
    platform::FiloLavoro filo_;
};

// Runs every job, at most max(1, min(massimoWorker, jobs)) at once, in array order; returns
// when all have run. An exception of a job stays in its record; one of the pool itself
// (a thread that cannot start, a throwing pump) is passed on after the running workers
// were waited for.
void AnalizzaSfParallelo(TJobsAnalisiSF& jobs, int32_t massimoWorker, const TPompaAnalisiSF& pompa);
