#include "soundfonts/sonde_anticipate.h"

#include <algorithm>

#include "platform/cede_ui.h"
#include "platform/core_cpu.h"
#include "platform/filo_lavoro.h"
#include "soundfonts/log_intonazione.h"

struct TSondeAnticipate::TStato {
    std::vector<TRichiestaSonda> Richieste;
    int32_t Registro = 0;
    bool PrioritaMinima = false;
    std::atomic<size_t> Prossima{0};
    // One per thread: its lines are dropped (the check takes them from the shared probe), its
    // abort flag stops it.
    std::vector<std::unique_ptr<TLogWorkerTune>> Log;
    std::vector<std::unique_ptr<platform::FiloLavoro>> Fili;

    void Esegui(TLogWorkerTune& log) {
        if (PrioritaMinima) platform::PrioritaMinimaFiloCorrente();
        WorkerTuneCorrente = &log;
        CedeUIDisabilitata = true;
        for (size_t i = Prossima++; i < Richieste.size() && ContinuaIntonazione(); i = Prossima++) {
            double scarto = 0;
            try {
                MisuraSonda(Richieste[i].Sonda, Richieste[i].Nota, Richieste[i].Velocita, Registro, scarto, 0);
            } catch (...) {
                // Left unshared: the check measures this probe itself and meets the failure there.
            }
            log.Log.clear();
        }
        CacheSondeTune.reset();
        WorkerTuneCorrente = nullptr;
        CedeUIDisabilitata = false;
    }
};

TSondeAnticipate::TSondeAnticipate(std::vector<TRichiestaSonda> richieste, int32_t registro, bool prioritaMinima)
    : stato_(std::make_unique<TStato>()) {
    stato_->Richieste = std::move(richieste);
    stato_->Registro = registro;
    stato_->PrioritaMinima = prioritaMinima;
    const size_t fili = std::min(static_cast<size_t>(std::max(NumeroCoreFisici(), 1)), stato_->Richieste.size());
    for (size_t f = 0; f < fili; ++f) {
        stato_->Log.push_back(std::make_unique<TLogWorkerTune>());
        stato_->Fili.push_back(std::make_unique<platform::FiloLavoro>(4194304));
        TLogWorkerTune* log = stato_->Log.back().get();
        try {
            stato_->Fili.back()->Avvia([stato = stato_.get(), log] { stato->Esegui(*log); });
        } catch (const std::exception&) {
            // Fewer threads ahead, or none: the check measures the rest in turn.
            stato_->Fili.pop_back();
            stato_->Log.pop_back();
            break;
        }
    }
}

TSondeAnticipate::~TSondeAnticipate() {
    for (const auto& log : stato_->Log) log->Annulla.store(1);
    for (const auto& filo : stato_->Fili) filo->Attendi();
}

namespace {

std::unique_ptr<TSondeAnticipate> SondeBrano;

}  // namespace

void AnticipaSondeBrano(std::vector<TRichiestaSonda> richieste) {
    SondeBrano.reset();
    if (!richieste.empty()) SondeBrano = std::make_unique<TSondeAnticipate>(std::move(richieste), 0, true);
}

void FermaSondeBrano() { SondeBrano.reset(); }
