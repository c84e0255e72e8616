#include "soundfonts/log_intonazione.h"

#include "soundfonts/sonde_anticipate.h"

#include "soundfonts/registro_intonazione.h"
#include "soundfonts/sonda_intonazione.h"
#include "soundfonts/worker_tune.h"

TTuneLog TuneLog;
TTuneContinua TuneContinua;

std::mutex BloccoLogIntonazione;
std::vector<std::string> LogPoolIntonazione;
std::atomic<int32_t> AnnullaPoolIntonazione{0};

thread_local std::optional<TListaTune> CacheSondeTune;
thread_local std::optional<TListaTune> CacheTuneCanali;
thread_local TLogWorkerTune* WorkerTuneCorrente = nullptr;
thread_local bool ThreadPoolIntonazione = false;
thread_local std::vector<std::string>* RigheCopiateIntonazione = nullptr;

void LogIntonazione(const std::string& messaggio) {
    if (RigheCopiateIntonazione != nullptr) RigheCopiateIntonazione->push_back(messaggio);
    std::string riga = kPrefissoIntonazione + messaggio;
    if (ThreadPoolIntonazione) {
        const std::lock_guard<std::mutex> blocco(BloccoLogIntonazione);
        LogPoolIntonazione.push_back(std::move(riga));
    } else if (WorkerTuneCorrente != nullptr) {
        WorkerTuneCorrente->Log.push_back(std::move(riga));
    } else if (TuneLog) {
        TuneLog(riga);
    }
}

bool ContinuaIntonazione() {
    if (ThreadPoolIntonazione) return AnnullaPoolIntonazione.load() == 0;
    if (WorkerTuneCorrente != nullptr) return WorkerTuneCorrente->Annulla.load() == 0;
    return !TuneContinua || TuneContinua();
}

void NuovaAnalisiIntonazione() {
    FermaSondeBrano();
    FermaTutteIntonazioni();
    CacheSondeTune.emplace();
    AzzeraSondeCondivise();
    CacheTuneCanali.emplace();
    RenderRegistrati.clear();
}

bool NrpnConsentito(int32_t msb, int32_t lsb) {
    return msb == 1 && (lsb == 8 || lsb == 9 || lsb == 10 || lsb == 32 || lsb == 33);
}
