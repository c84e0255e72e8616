#include "platform/testo_ascii.h"

#include <filesystem>

std::string MaiuscolaIniziale(const std::string& testo) {
    std::string risultato = testo;
    if (!risultato.empty() && risultato[0] >= 'a' && risultato[0] <= 'z')
        risultato[0] = static_cast<char>(risultato[0] - 'a' + 'A');
    return risultato;
}

char MinuscolaAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string MinuscoleAscii(std::string_view testo) {
    std::string risultato(testo);
    for (char& c : risultato) c = MinuscolaAscii(c);
    return risultato;
}

std::string EstensioneMinuscola(const std::string& percorso) {
    return MinuscoleAscii(std::filesystem::path(percorso).extension().string());
}
