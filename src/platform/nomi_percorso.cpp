#include "platform/nomi_percorso.h"

namespace {

// Where the file name begins: just after the last "/", 0 without one.
size_t InizioNome(std::string_view percorso) {
    const size_t barra = percorso.rfind('/');
    return barra == std::string_view::npos ? 0 : barra + 1;
}

// Where the extension begins: the last "." of the file name, the path's length without one.
size_t InizioEstensione(std::string_view percorso) {
    const size_t punto = percorso.rfind('.');
    return punto == std::string_view::npos || punto < InizioNome(percorso) ? percorso.size() : punto;
}

}  // namespace

std::string_view NomeInPercorso(std::string_view percorso) { return percorso.substr(InizioNome(percorso)); }

std::string_view CartellaInPercorso(std::string_view percorso) { return percorso.substr(0, InizioNome(percorso)); }

std::string_view PercorsoSenzaEstensione(std::string_view percorso) {
    return percorso.substr(0, InizioEstensione(percorso));
}

std::string_view EstensioneInPercorso(std::string_view percorso) { return percorso.substr(InizioEstensione(percorso)); }

std::string_view NomeSenzaEstensione(std::string_view percorso) {
    return PercorsoSenzaEstensione(NomeInPercorso(percorso));
}
