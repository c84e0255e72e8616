#include "platform/formato_numeri.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <system_error>

namespace platform {
namespace {

struct Modello {
    size_t cifreIntere = 0;    // least number of integer digits
    size_t decimaliFissi = 0;  // decimals always shown
    size_t decimaliMassimi = 0;
};

Modello LeggiModello(std::string_view modello) {
    Modello m;
    const size_t punto = modello.find('.');
    const std::string_view intera = modello.substr(0, punto);
    const std::string_view frazione = punto == std::string_view::npos ? std::string_view() : modello.substr(punto + 1);
    bool valido = !intera.empty() && intera.find_first_not_of('0') == std::string_view::npos;
    m.cifreIntere = intera.size();
    m.decimaliFissi = std::min(frazione.find_first_not_of('0'), frazione.size());
    m.decimaliMassimi = frazione.size();
    valido = valido && frazione.find_first_not_of('#', m.decimaliFissi) == std::string_view::npos;
    if (!valido) throw std::invalid_argument("modello numerico non valido: " + std::string(modello));
    return m;
}

std::string TestoNonFinito(double valore) {
    if (std::isnan(valore)) return "nan";
    return valore < 0 ? "-inf" : "inf";
}

}  // namespace

std::string FormatFloat(std::string_view modello, double valore) {
    const Modello m = LeggiModello(modello);
    if (!std::isfinite(valore)) return TestoNonFinito(valore);
    // 309 integer digits at most for a double, plus sign, point and the decimals.
    std::string testo(320 + m.decimaliMassimi, '\0');
    const auto fine = std::to_chars(testo.data(), testo.data() + testo.size(), valore, std::chars_format::fixed,
                                    static_cast<int>(m.decimaliMassimi));
    testo.resize(static_cast<size_t>(fine.ptr - testo.data()));

    const bool negativo = testo.front() == '-';
    if (negativo) testo.erase(0, 1);
    const size_t punto = testo.find('.');
    std::string intera = testo.substr(0, punto);
    std::string frazione = punto == std::string::npos ? std::string() : testo.substr(punto + 1);
    while (frazione.size() > m.decimaliFissi && frazione.back() == '0') frazione.pop_back();
    if (intera.size() < m.cifreIntere) intera.insert(0, m.cifreIntere - intera.size(), '0');

    const bool zero = intera.find_first_not_of('0') == std::string::npos &&
                      frazione.find_first_not_of('0') == std::string::npos;
    std::string risultato = (negativo && !zero) ? "-" : "";
    risultato += intera;
    if (!frazione.empty()) risultato += "." + frazione;
    return risultato;
}

std::string TestoReale(double valore) {
    char testo[64];
    const auto fine = std::to_chars(testo, testo + sizeof testo, valore);
    return std::string(testo, fine.ptr);
}

bool LeggiReale(std::string_view testo, double& valore) {
    // from_chars takes no "+", but "+1.5" is a plain number to every other reader.
    if (testo.size() > 1 && testo.front() == '+' && testo[1] != '-') testo.remove_prefix(1);
    double letto = 0.0;
    const auto fine = std::from_chars(testo.data(), testo.data() + testo.size(), letto);
    if (fine.ec != std::errc() || fine.ptr != testo.data() + testo.size()) return false;
    valore = letto;
    return true;
}

}  // namespace platform
