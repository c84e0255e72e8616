/*
 * Turns opcode text into doubles, integers and MIDI keys, returning nothing when it cannot.
 * Integers go through the floating-point reader, and keys through the integer reader unless they
 * begin with a letter, so numeric keys tolerate trailing text while note names do not.
 */
#include "audio/sfz/sfz_valori.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/testo_ascii.h"

namespace {

// std::from_chars refuses a leading '+', so "+3" has to lose it first.
std::string_view SenzaPiu(std::string_view testo) {
    if (!testo.empty() && testo.front() == '+') testo.remove_prefix(1);
    return testo;
}

// Semitones of the note letters above c.
int SemitonoLettera(char lettera) {
    switch (lettera) {
        case 'c': return 0;
        case 'd': return 2;
        case 'e': return 4;
        case 'f': return 5;
        case 'g': return 7;
        case 'a': return 9;
        case 'b': return 11;
        default: return -1;
    }
}

// The text must not be empty. The letter is taken before the accidental, so "bb3" is b flat: (3 +
// 1) * 12 + 11 - 1 = 58.
std::optional<int> NomeNota(std::string_view testo) {
    const int base = SemitonoLettera(MinuscolaAscii(testo.front()));
    if (base < 0) return std::nullopt;
    testo.remove_prefix(1);
    int alterazione = 0;
    if (!testo.empty() && (testo.front() == '#' || testo.front() == 'b')) {
        alterazione = testo.front() == '#' ? 1 : -1;
        testo.remove_prefix(1);
    }
    int ottava = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), ottava);
    // The octave must use up the rest: "c" and "c4x" are both refused.
    if (errore != std::errc() || fine != testo.data() + testo.size() || ottava < -1 || ottava > 9) return std::nullopt;
    const int nota = (ottava + 1) * 12 + base + alterazione;
    // The octave check alone is not enough: "g9" is 127, but "g#9" gives 128 and "cb-1" gives -1.
    if (nota < 0 || nota > 127) return std::nullopt;
    return nota;
}

}  // namespace

std::optional<double> LeggiNumeroSfz(std::string_view testo) {
    testo = SenzaPiu(testo);
    double valore = 0.0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    // from_chars also parses "inf" and "nan", hence the finite test.
    if (errore != std::errc() || !std::isfinite(valore)) return std::nullopt;
    return valore;
}

std::optional<long long> LeggiInteroSfz(std::string_view testo) {
    const std::optional<double> numero = LeggiNumeroSfz(testo);
    // Integers past 2^53 are not exact in a double; no opcode needs them.
    if (!numero || std::fabs(*numero) > 9.0e15) return std::nullopt;
    // Drops the fraction towards zero: "60.9" gives 60, "-1.5" gives -1.
    return static_cast<long long>(std::trunc(*numero));
}

std::optional<int> LeggiNotaSfz(std::string_view testo) {
    if (testo.empty()) return std::nullopt;
    if (std::isalpha(static_cast<unsigned char>(testo.front()))) return NomeNota(testo);
    const std::optional<long long> numero = LeggiInteroSfz(testo);
    if (!numero || *numero < -1 || *numero > 127) return std::nullopt;
    return static_cast<int>(*numero);
}
