#include "services/registro_errori.h"

#include <fstream>
#include <mutex>

#include "platform/corpo_protetto.h"
#include "platform/tempo.h"
#include "services/cartelle.h"
#include "services/log_diagnosi.h"

namespace {

std::mutex gGuardiaRegistro;

}  // namespace

void RegistraErrore(const std::string& dove, const std::string& messaggio) {
    try {
        LogDiagnosi("errore in " + dove + ": " + messaggio);
        const std::lock_guard<std::mutex> blocco(gGuardiaRegistro);
        std::ofstream log(CartellaLogZor() + "errori.log", std::ios::app | std::ios::binary);
        log << platform::OraLocale("%Y-%m-%d %H:%M:%S") << "  " << dove << ": " << messaggio << "\n";
    } catch (...) {
        // A log that cannot be written must not add a failure to the one it reports.
    }
}

bool SalvaInSilenzio(const std::string& cosa, const std::function<void()>& salva, std::string* messaggio) {
    std::string errore;
    if (platform::EseguiCatturando(salva, errore)) return true;
    RegistraErrore(cosa, errore);
    if (messaggio) *messaggio = errore;
    return false;
}
