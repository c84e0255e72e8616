#include "soundfonts/analisi_sf_parallela.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <thread>

#include "soundfonts/qualita_sfz.h"

namespace {

constexpr size_t kStackWorker = 4194304;

// Waits for and frees the workers still in their slots, whatever ended the loop.
struct TSlotWorker {
    std::vector<std::unique_ptr<TWorkerSF>> Slot;
    ~TSlotWorker() {
        for (auto& w : Slot)
            if (w) w->Attendi();
    }
};

}  // namespace

TWorkerSF::TWorkerSF(PJobAnalisiSF job) : FJob(job), filo_(kStackWorker) {}

void TWorkerSF::Avvia() {
    filo_.Avvia([this] { Execute(); });
}

void TWorkerSF::Execute() {
    TJobAnalisiSF& job = *FJob;
    try {
        if (job.Tipo == asSFZ) {
            job.Qualita = MisuraQualitaSfzSenzaCache(job.Percorso, job.Batteria);
        } else {
            job.Info = std::make_unique<TInfoSF2>();
            if (!job.Info->Carica(job.Percorso)) job.Info.reset();
            if (job.Info && job.Info->EGM()) {
                job.Risultati.assign(job.Famiglie.size(), QualitaVuota());
                for (size_t i = 0; i < job.Famiglie.size(); ++i)
                    job.Risultati[i] = job.Info->Misura(ProgrammiFamigliaSF(job.Famiglie[i]), job.Famiglie[i] == 16);
            }
        }
    } catch (const std::exception& e) {
        job.Errore = e.what();
        job.Info.reset();
        job.Qualita = QualitaVuota();
    }
    FFinito.store(1);
}

void AnalizzaSfParallelo(TJobsAnalisiSF& jobs, int32_t massimoWorker, const TPompaAnalisiSF& pompa) {
    if (jobs.empty()) return;
    const auto limite = static_cast<size_t>(std::max<int64_t>(1, std::min<int64_t>(massimoWorker, static_cast<int64_t>(jobs.size()))));
    TSlotWorker slot;
    slot.Slot.resize(limite);
    size_t prossimo = 0, fatti = 0;
    while (fatti < jobs.size()) {
        for (auto& w : slot.Slot) {
            if (w && w->Finito()) {
                w->Attendi();
                w.reset();
                ++fatti;
            }
            if (!w && prossimo < jobs.size()) {
                w = std::make_unique<TWorkerSF>(&jobs[prossimo++]);
                w->Avvia();
            }
        }
        if (pompa) pompa();
        if (fatti < jobs.size()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
