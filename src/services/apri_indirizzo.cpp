#include "services/apri_indirizzo.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "services/distribuzione.h"
#include "platform/processo.h"

namespace {

// Openers still running: xdg-open may stay for as long as the program it started, so it
// is neither waited for nor stopped. Finished ones are let go at the next call; the list is
// never destroyed, since destroying a Processo stops its child.
std::vector<std::unique_ptr<platform::Processo>>& Apritori() {
    static auto* apritori = new std::vector<std::unique_ptr<platform::Processo>>();
    return *apritori;
}

bool IndirizzoAccettato(const std::string& indirizzo) {
    if (IndirizzoWeb(indirizzo)) return true;
    const bool mail = indirizzo.rfind("mailto:", 0) == 0 && indirizzo.size() > 7;
    const bool locale = indirizzo.rfind("file:///", 0) == 0;
    return (mail || locale) &&
           std::none_of(indirizzo.begin(), indirizzo.end(), [](unsigned char c) { return c < ' ' || c == 0x7F; });
}

}  // namespace

bool ApriIndirizzo(const std::string& indirizzo) {
    try {
        if (!IndirizzoAccettato(indirizzo)) return false;
        auto& apritori = Apritori();
        std::erase_if(apritori, [](const std::unique_ptr<platform::Processo>& p) { return !p->InEsecuzione(); });
        const std::string apritore = platform::CercaEseguibile("xdg-open");
        if (apritore.empty()) return false;
        platform::OpzioniProcesso opzioni;
        opzioni.catturaUscita = false;
        auto processo = std::make_unique<platform::Processo>();
        if (!processo->Avvia(apritore, {indirizzo}, opzioni)) return false;
        apritori.push_back(std::move(processo));
        return true;
    } catch (...) {
        return false;
    }
}
