#include "lyrics/testo_base.h"

#include <charconv>

#include "platform/nomi_percorso.h"

namespace {

bool ESpazioRiga(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <typename Scarta>
std::string RifilaCon(std::string_view testo, Scarta scarta) {
    size_t inizio = 0;
    size_t fine = testo.size();
    while (inizio < fine && scarta(testo[inizio])) ++inizio;
    while (fine > inizio && scarta(testo[fine - 1])) --fine;
    return std::string(testo.substr(inizio, fine - inizio));
}

}  // namespace


std::string RifilaSpaziRighe(std::string_view testo) { return RifilaCon(testo, ESpazioRiga); }

std::string MaiuscoleAscii(std::string_view testo) {
    std::string r(testo);
    for (char& c : r) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return r;
}

std::string CambiaEstensione(std::string_view percorso, std::string_view estensione) {
    std::string r(PercorsoSenzaEstensione(percorso));
    r += estensione;
    return r;
}

std::string NomeFileDi(std::string_view percorso) { return std::string(NomeInPercorso(percorso)); }

std::vector<std::string> DividiRighe(std::string_view testo) {
    std::vector<std::string> righe;
    size_t inizio = 0;
    for (size_t i = 0; i < testo.size(); ++i) {
        if (testo[i] != '\n' && testo[i] != '\r') continue;
        righe.emplace_back(testo.substr(inizio, i - inizio));
        if (testo[i] == '\r' && i + 1 < testo.size() && testo[i + 1] == '\n') ++i;
        inizio = i + 1;
    }
    if (inizio < testo.size()) righe.emplace_back(testo.substr(inizio));
    return righe;
}

int32_t InteroOppure(std::string_view testo, int32_t altrimenti) {
    long long n = 0;
    if (!LeggiIntero(testo, n) || n < INT32_MIN || n > INT32_MAX) return altrimenti;
    return static_cast<int32_t>(n);
}

bool LeggiIntero(std::string_view testo, long long& valore) {
    if (!testo.empty() && testo.front() == '+') {
        testo.remove_prefix(1);
        if (!testo.empty() && testo.front() == '-') return false;
    }
    if (testo.empty()) return false;
    long long v = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), v);
    if (errore != std::errc() || fine != testo.data() + testo.size()) return false;
    valore = v;
    return true;
}
