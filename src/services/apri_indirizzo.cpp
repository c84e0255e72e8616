/*
 * Checks an address against a short list of accepted forms, then starts xdg-open with it as a
 * detached process. A refused address, a missing opener and an exception all come back as false.
 */
#include "services/apri_indirizzo.h"

#include <algorithm>

#include "services/distribuzione.h"
#include "platform/processo.h"
#include "platform/processo_staccato.h"

namespace {

bool IndirizzoAccettato(const std::string& indirizzo) {
    if (IndirizzoWeb(indirizzo)) return true;
    // The size test refuses a bare "mailto:", which is 7 characters long.
    const bool mail = indirizzo.rfind("mailto:", 0) == 0 && indirizzo.size() > 7;
    const bool locale = indirizzo.rfind("file:///", 0) == 0;
    // Mail and local addresses with control bytes, line breaks included, are refused; web ones
    // have already been settled by IndirizzoWeb.
    return (mail || locale) &&
           std::none_of(indirizzo.begin(), indirizzo.end(), [](unsigned char c) { return c < ' ' || c == 0x7F; });
}

}  // namespace

bool ApriIndirizzo(const std::string& indirizzo) {
    try {
        if (!IndirizzoAccettato(indirizzo)) return false;
        const std::string apritore = platform::CercaEseguibile("xdg-open");
        if (apritore.empty()) return false;
        // xdg-open may stay for as long as the program it started: it lives on its own.
        std::string errore;
        return platform::AvviaStaccato(apritore, {indirizzo}, errore);
    } catch (...) {
        return false;
    }
}
