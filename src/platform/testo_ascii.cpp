#include "platform/testo_ascii.h"

std::string MaiuscolaIniziale(const std::string& testo) {
    std::string risultato = testo;
    if (!risultato.empty() && risultato[0] >= 'a' && risultato[0] <= 'z')
        risultato[0] = static_cast<char>(risultato[0] - 'a' + 'A');
    return risultato;
}
