#pragma once
// Puts the process in a locale whose decimal separator is ",", so that tests can show that
// numbers in files do not follow the locale. Such locales are often not installed: then one
// is compiled from the system's locale sources into the temporary folder (no network).
#include <spawn.h>
#include <sys/wait.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/cartella_temp.h"

extern char** environ;

namespace test_locale {

inline bool HaVirgola(const char* nome) {
    return std::setlocale(LC_ALL, nome) != nullptr && std::string(std::localeconv()->decimal_point) == ",";
}

inline bool CompilaLocale(const std::string& cartella) {
    std::error_code errore;
    std::filesystem::create_directories(cartella, errore);
    const std::string destinazione = cartella + "de_DE.UTF-8";
    char* argomenti[] = {const_cast<char*>("localedef"), const_cast<char*>("-c"), const_cast<char*>("-i"),
                         const_cast<char*>("de_DE"),     const_cast<char*>("-f"), const_cast<char*>("UTF-8"),
                         const_cast<char*>(destinazione.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, argomenti, environ) != 0) return false;
    int stato = 0;
    waitpid(pid, &stato, 0);
    return WIFEXITED(stato);  // localedef -c reports warnings with exit code 1 yet writes the locale
}

// True when the comma locale is in force; the caller restores "C" with RipristinaLocale.
inline bool ImpostaLocaleConVirgola() {
    for (const char* nome : {"de_DE.UTF-8", "it_IT.UTF-8", "de_DE.utf8", "it_IT.utf8"}) {
        if (HaVirgola(nome)) return true;
    }
    const std::string cartella = platform::CartellaTemporanea() + "locale/";
    static const bool compilato = CompilaLocale(cartella);
    if (!compilato) return false;
    setenv("LOCPATH", cartella.c_str(), 1);
    const bool ok = HaVirgola("de_DE.UTF-8");
    unsetenv("LOCPATH");
    return ok;
}

inline void RipristinaLocale() { std::setlocale(LC_ALL, "C"); }

}  // namespace test_locale
