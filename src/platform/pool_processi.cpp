#include "platform/pool_processi.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/cede_ui.h"
#include "platform/tempo.h"

namespace platform {

TPoolProcessi::TPoolProcessi(size_t lavori, OpzioniPool opzioni, TAvvio avvia, TFine fine)
    : lavori_(lavori),
      opzioni_(std::move(opzioni)),
      avvia_(std::move(avvia)),
      fine_(std::move(fine)),
      slot_(std::max<size_t>(opzioni_.slot, 1)) {}

bool TPoolProcessi::Esegui() {
    while (finiti_ < lavori_) {
        if (Annullato() || !Riempi()) {
            Ferma();
            return false;
        }
        if (finiti_ >= lavori_) break;  // the last jobs needed no process
        if (opzioni_.perGiro) opzioni_.perGiro();
        std::this_thread::sleep_for(std::chrono::milliseconds(opzioni_.pausaMs));
        if (opzioni_.cedeUI) CedeUI();
        for (TSlot& slot : slot_) {
            if (slot.processo != nullptr) Guarda(slot);
        }
    }
    return true;
}

// Gives every free slot the next job; a job that needs no process frees its slot for the
// following one in the same turn. False on a cancel.
bool TPoolProcessi::Riempi() {
    for (TSlot& slot : slot_) {
        while (slot.processo == nullptr && prossimo_ < lavori_) {
            if (Annullato()) return false;
            slot.lavoro = prossimo_++;
            Processo* processo = avvia_(slot.lavoro);
            if (processo == nullptr) ++finiti_;
            else Occupa(slot, processo);
        }
    }
    return true;
}

void TPoolProcessi::Occupa(TSlot& slot, Processo* processo) {
    slot.processo = processo;
    slot.inizio = TickCountMs();
}

// InEsecuzione also drains the pipes, so a talkative child never blocks on a full one.
void TPoolProcessi::Guarda(TSlot& slot) {
    Processo& processo = *slot.processo;
    EsitoAttesa esito = EsitoAttesa::Finito;
    if (opzioni_.inCorso ? opzioni_.inCorso(slot.lavoro, processo) : processo.InEsecuzione()) {
        if (opzioni_.limiteMs == 0 || TickCountMs() - slot.inizio <= opzioni_.limiteMs) return;
        processo.Ferma(opzioni_.attesaFermaMs);
        esito = EsitoAttesa::Scaduto;
    }
    Processo* seguito = fine_(slot.lavoro, processo, esito);
    if (seguito != nullptr) {
        Occupa(slot, seguito);
        return;
    }
    slot.processo = nullptr;
    ++finiti_;
}

void TPoolProcessi::Ferma() {
    for (TSlot& slot : slot_) {
        if (slot.processo != nullptr) slot.processo->Ferma(opzioni_.attesaFermaMs);
        slot.processo = nullptr;
    }
}

size_t TPoolProcessi::InCorso() const {
    return static_cast<size_t>(
        std::count_if(slot_.begin(), slot_.end(), [](const TSlot& slot) { return slot.processo != nullptr; }));
}

std::vector<size_t> TPoolProcessi::LavoriInCorso() const {
    std::vector<size_t> lavori;
    for (const TSlot& slot : slot_)
        if (slot.processo != nullptr) lavori.push_back(slot.lavoro);
    return lavori;
}

}  // namespace platform
