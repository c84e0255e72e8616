#include "platform/corpo_protetto.h"

#include <atomic>
#include <cstdio>
#include <exception>

namespace platform {
namespace {

std::atomic<TSegnalaErrore> gSegnala{nullptr};

}  // namespace

void ImpostaSegnalaErrore(TSegnalaErrore segnala) { gSegnala.store(segnala); }

void SegnalaErrore(const std::string& dove, const std::string& messaggio) {
    try {
        if (const TSegnalaErrore segnala = gSegnala.load()) {
            segnala(dove, messaggio);
            return;
        }
        std::fprintf(stderr, "tobrisa: %s: %s\n", dove.c_str(), messaggio.c_str());
    } catch (...) {
        // The report is the last resort: a failure of its own has nowhere left to go.
    }
}

bool EseguiCatturando(const std::function<void()>& corpo, std::string& testo) {
    try {
        corpo();
        return true;
    } catch (const std::exception& errore) {
        testo = errore.what();
    } catch (...) {
        testo = "errore sconosciuto";
    }
    return false;
}

bool EseguiProtetto(const char* dove, const std::function<void()>& corpo, std::string* messaggio) noexcept {
    std::string testo;
    if (EseguiCatturando(corpo, testo)) return true;
    SegnalaErrore(dove, testo);
    if (messaggio) *messaggio = std::move(testo);
    return false;
}

}  // namespace platform
