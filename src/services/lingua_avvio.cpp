/*
 * Picks the start language from the saved text or the locale variables, stores the choice in the
 * settings file and logs errors met while changing it. LeggiLinguaSalvata reads the text that
 * IndiceLinguaAvvio can judge. TestoLingua follows GetLanguage instead, which nothing here sets,
 * so choosing an index does not by itself change the texts.
 */
#include "services/lingua_avvio.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <typeinfo>

#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/salva_ini.h"
#include "platform/file_ini.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"

namespace {

std::string Rifilato(const std::string& testo) {
    const size_t inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return "";
    return testo.substr(inizio, testo.find_last_not_of(" \t\r\n") - inizio + 1);
}

std::string Ambiente(const char* nome) {
    const char* valore = std::getenv(nome);
    // getenv returns null for an unset variable, and a std::string must not be built from null;
    // unset and empty thus look the same to the caller.
    return valore != nullptr ? valore : "";
}

bool IniziaConIt(const std::string& valore) {
    return valore.size() >= 2 && MinuscoleAscii(valore.substr(0, 2)) == "it";
}

}  // namespace

int32_t IndiceLinguaAvvio(const std::string& salvata) {
    const std::string valore = Rifilato(salvata);
    if (!valore.empty()) return valore == "English" ? 1 : 0;
    std::string locale;
    for (const char* nome : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Ambiente(nome);
        // The first non-empty variable hides the later ones: LC_ALL "en_US" with LANG "it_IT"
        // gives 1, unless LANGUAGE begins with "it".
        if (!locale.empty()) break;
    }
    const std::string lingue = Ambiente("LANGUAGE");
    if (IniziaConIt(locale) || IniziaConIt(lingue)) return 0;
    return !locale.empty() || !lingue.empty() ? 1 : 0;
}

std::string LeggiLinguaSalvata() {
    const platform::FileIni ini(PercorsoIniPrincipale());
    return Rifilato(ini.ReadString("Impostazioni", "Lingua", ""));
}

void SalvaLinguaScelta(const std::string& voce) {
    platform::FileIni ini(PercorsoIniPrincipale());
    ini.WriteString("Impostazioni", "Lingua", voce);
    SalvaIni(ini);
}

void CancellaVelistoIniLegacy() {
    const std::string home = CartellaHomeUtente();
    if (home.empty()) return;
    std::error_code errore;
    const std::filesystem::path legacy = std::filesystem::path(home) / "velisto.ini";
    // The error_code overloads keep a failed check or deletion silent; the file then simply stays.
    if (std::filesystem::is_regular_file(legacy, errore)) std::filesystem::remove(legacy, errore);
}

std::string NomeClasseErrore(const std::exception& errore) {
    // Through a reference to a polymorphic class, typeid gives the type of the object thrown, not
    // std::exception.
    const char* grezzo = typeid(errore).name();
    int stato = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as deleter. The returned
    // string is built before the buffer is released, and the raw name is used when demangling
    // fails.
    std::unique_ptr<char, void (*)(void*)> leggibile(abi::__cxa_demangle(grezzo, nullptr, nullptr, &stato),
                                                     std::free);
    return stato == 0 && leggibile ? leggibile.get() : grezzo;
}

void RegistraErroreLingua(const std::string& finestra, const std::exception& errore) {
    try {
        std::ofstream log(CartellaLogZor() + "cambio_lingua_errore.log", std::ios::app | std::ios::binary);
        log << platform::OraLocale("%Y-%m-%d %H:%M:%S") << "  accesso -> " << finestra << ": " << NomeClasseErrore(errore) << ": "
            << errore.what() << "\n";
    } catch (...) {
        // The log is a help for finding the failing window; it must not add a failure.
    }
}

std::string TestoLingua(const std::string& italiano, const std::string& inglese) {
    return GetLanguage() == langEN ? inglese : italiano;
}
