#include "soundfonts/preparazione_banchi_sfz.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cede_ui.h"
#include "soundfonts/banco_sfz_intonato.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/opcode_sfz.h"

namespace {

constexpr size_t kStackJob = 4194304;
constexpr int32_t kMassimoJob = 4;

// Waits for the jobs still running, whatever ended the loop.
struct TSlotBanchi {
    std::vector<std::unique_ptr<TBancoJob>> Slot;
    ~TSlotBanchi() {
        for (auto& j : Slot)
            if (j) j->Attendi();
    }
};

}  // namespace

TBancoJob::TBancoJob(std::string banco, std::string sfizzRender, std::string ffmpeg)
    : Banco(std::move(banco)), SfizzRender(std::move(sfizzRender)), FFmpeg(std::move(ffmpeg)), filo_(kStackJob) {}

void TBancoJob::Avvia() {
    filo_.Avvia([this] { Execute(); });
}

void TBancoJob::Execute() {
    ThreadPoolIntonazione = true;
    CedeUIDisabilitata = true;
    Riuscito = false;
    BancoRisultato.clear();
    Messaggio.clear();
    try {
        Riuscito = BancoSfzIntonato(Banco, SfizzRender, FFmpeg, BancoRisultato, Messaggio);
    } catch (const std::exception&) {
        Riuscito = false;
    }
    finito_.store(1);
}

void InoltraLogBanchi() {
    const std::lock_guard<std::mutex> blocco(BloccoLogIntonazione);
    if (TuneLog)
        for (const std::string& riga : LogPoolIntonazione) TuneLog(riga);
    LogPoolIntonazione.clear();
}

void PreparaBanchiSfz(const std::vector<std::string>& banchi, const std::string& sfizzRender, const std::string& ffmpeg,
                      TBancoAvanzamento avanzamento) {
    if (banchi.empty()) return;
    for (const std::string& b : banchi) TrasposizioneSfz(b);
    TSlotBanchi slot;
    slot.Slot.resize(banchi.size());
    AnnullaPoolIntonazione.store(0);
    size_t avviati = 0, finiti = 0;
    int32_t inCorso = 0;
    bool fermato = false;
    while (finiti < banchi.size()) {
        while (!fermato && avviati < banchi.size() && inCorso < kMassimoJob) {
            slot.Slot[avviati] = std::make_unique<TBancoJob>(banchi[avviati], sfizzRender, ffmpeg);
            slot.Slot[avviati]->Avvia();
            ++avviati;
            ++inCorso;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        for (size_t i = 0; i < avviati; ++i)
            if (slot.Slot[i] && slot.Slot[i]->Finito()) {
                slot.Slot[i]->Attendi();
                slot.Slot[i].reset();
                --inCorso;
                ++finiti;
            }
        InoltraLogBanchi();
        if (!fermato && avanzamento != nullptr &&
            !avanzamento(static_cast<int32_t>(finiti), static_cast<int32_t>(banchi.size()), "")) {
            fermato = true;
            AnnullaPoolIntonazione.store(1);
        }
        if (fermato && inCorso == 0) break;
    }
    InoltraLogBanchi();
}
