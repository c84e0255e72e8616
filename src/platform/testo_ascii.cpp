/*
 * Folds and trims text byte by byte with fixed ASCII ranges. MinuscolaAscii holds the one rule for
 * lower case, and the whole-text, comparison and extension functions all go through it, so they
 * agree on which texts are equal.
 */
#include "platform/testo_ascii.h"

#include <algorithm>
#include <string_view>

#include "platform/nomi_percorso.h"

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

bool UgualiSenzaMaiuscole(std::string_view a, std::string_view b) {
    const auto uguali = [](char x, char y) { return MinuscolaAscii(x) == MinuscolaAscii(y); };
    // The sizes are compared first because std::equal walks b for the length of a and would run
    // past the end of a shorter b.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), uguali);
}

// As std::filesystem::path::extension would answer, without building a path: bank walks ask
// it of every entry. So a name that is all extension (".sfz") has none, nor has "..".
std::string EstensioneMinuscola(const std::string& percorso) {
    const std::string_view nome = NomeInPercorso(percorso);
    if (nome == ".." || NomeSenzaEstensione(nome).empty()) return {};
    return MinuscoleAscii(EstensioneInPercorso(nome));
}

bool TestoVuoto(std::string_view testo) {
    // An empty text counts as blank, since all_of holds when there is nothing to test.
    return std::all_of(testo.begin(), testo.end(), [](char c) { return static_cast<unsigned char>(c) <= ' '; });
}

std::string Rifilato(std::string_view testo) {
    // The unsigned cast keeps UTF-8 bytes (0x80 and up) from reading as negative, and so as
    // blanks, where char is signed.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!testo.empty() && blank(testo.front())) testo.remove_prefix(1);
    while (!testo.empty() && blank(testo.back())) testo.remove_suffix(1);
    return std::string(testo);
}
