/*
 * Finds a help page and opens it in the browser. ApriHelp picks the page for the current language,
 * checks that its file exists, builds a file address with version and anchor and hands it to
 * ApriIndirizzo; a missing page or a refused address ends in a message to the user.
 */
#include "services/aiuto.h"

#include <filesystem>
#include <system_error>

#include "services/apri_indirizzo.h"
#include "services/lingua.h"
#include "platform/cartelle_sistema.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"

namespace {

// Once a first non-blank is found a last one exists too, so the length passed to substr is at
// least 1.
std::string Rifilato(const std::string& testo) {
    const size_t inizio = testo.find_first_not_of(" \t\r\n");
    if (inizio == std::string::npos) return "";
    return testo.substr(inizio, testo.find_last_not_of(" \t\r\n") - inizio + 1);
}

}  // namespace

std::string CartellaHelp() { return platform::CartellaRisorse() + "/help/"; }

std::string PaginaHelpLingua(const std::string& pagina) {
    if (GetLanguage() != langEN) return pagina;
    const size_t punto = pagina.rfind('.');
    // "indice.html" becomes "indice_EN.html"; a name without a dot takes the suffix at its end.
    const std::string inglese = punto == std::string::npos
                                    ? pagina + "_EN"
                                    : pagina.substr(0, punto) + "_EN" + pagina.substr(punto);
    // A page with no English variant on disk is shown in its base form rather than reported as
    // missing.
    return platform::FileEsiste(CartellaHelp() + inglese) ? inglese : pagina;
}

std::string CodificaUrlPercorso(const std::string& percorso) {
    static const char* const kCifre = "0123456789ABCDEF";
    std::string codificato;
    for (const char carattere : percorso) {
        // Unsigned, so that the shift below gives an index from 0 to 15: byte 0xC3 yields 12 and
        // 3, hence "%C3". A negative char would index before the digits.
        const auto c = static_cast<unsigned char>(carattere);
        const bool tenuto = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '-' || c == '.' || c == '/' || c == ':' || c == '_' || c == '~';
        if (tenuto) {
            codificato += carattere;
        } else {
            codificato += '%';
            codificato += kCifre[c >> 4];
            codificato += kCifre[c & 0x0F];
        }
    }
    return codificato;
}

std::string IndirizzoPaginaHelp(const std::string& percorso, const std::string& versione,
                                const std::string& ancora) {
    // Encoding turns a "?" or "#" inside the path into "%3F" or "%23", so neither can start the
    // query or the anchor early.
    std::string indirizzo = "file://" + CodificaUrlPercorso(percorso);
    if (!versione.empty()) indirizzo += "?v=" + versione;
    // The anchor goes last because everything after "#" belongs to it, a query included.
    if (!ancora.empty()) indirizzo += "#" + ancora;
    return indirizzo;
}

void ApriHelp(const std::string& pagina, const std::string& ancora) {
    const std::string percorso = CartellaHelp() + PaginaHelpLingua(pagina);
    if (!platform::FileEsiste(percorso)) {
        platform::MostraMessaggio("Pagina di help non trovata: " + percorso);
        return;
    }
    const std::string indirizzo = IndirizzoPaginaHelp(percorso, VersioneAppInEsecuzione(), ancora);
    if (!ApriIndirizzo(indirizzo)) {
        platform::MostraMessaggio("Impossibile aprire la pagina di help nel browser di sistema.\n" + indirizzo);
    }
}

std::string VersioneAppInEsecuzione() { return Rifilato(TOBRISA_VERSION); }
