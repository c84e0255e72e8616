#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>

#include "soundfonts/opcode_sfz.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/testo_ascii.h"
#include "platform/unita.h"

namespace {

// The bank jobs tune several banks on worker threads at once, so both caches share a lock.
std::mutex mutexCache;
std::map<std::string, double> cacheGuadagni;
std::map<std::string, int32_t> cacheTrasposizioni;

// The line lower-cased and cut at its first "//" comment.
std::string RigaPulita(std::string riga) {
    if (!riga.empty() && riga.back() == '\r') riga.pop_back();
    for (char& c : riga) c = MinuscolaAscii(c);
    const size_t commento = riga.find("//");
    if (commento != std::string::npos) riga.resize(commento);
    return riga;
}

// The value texts of every "opcode=" that starts the line or follows a blank, a tab or ">"
// (so "amp_volume=" is not "volume="), each made of the characters `ammessi`.
template <typename Azione>
void PerOgniOpcode(const std::string& riga, std::string_view opcode, std::string_view ammessi, Azione azione) {
    for (size_t pos = riga.find(opcode); pos != std::string::npos; pos = riga.find(opcode, pos + 1)) {
        if (pos > 0 && riga[pos - 1] != ' ' && riga[pos - 1] != '\t' && riga[pos - 1] != '>') continue;
        const size_t inizio = pos + opcode.size();
        size_t fine = inizio;
        while (fine < riga.size() && ammessi.find(riga[fine]) != std::string_view::npos) ++fine;
        azione(std::string_view(riga).substr(inizio, fine - inizio));
    }
}

// Calls `azione` for every opcode value of the file; false on a read error.
template <typename Azione>
bool LeggiOpcode(const std::string& percorso, std::string_view opcode, std::string_view ammessi, Azione azione) {
    std::ifstream file(percorso, std::ios::binary);
    if (!file) return false;
    std::string riga;
    while (std::getline(file, riga)) PerOgniOpcode(RigaPulita(riga), opcode, ammessi, azione);
    return !file.bad();
}

int32_t InteroOZero(std::string_view testo) {
    if (!testo.empty() && testo.front() == '+') testo.remove_prefix(1);
    int32_t valore = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), valore);
    return (errore == std::errc() && fine == testo.data() + testo.size()) ? valore : 0;
}

double RealeOZero(std::string_view testo) {
    double valore = 0.0;
    return platform::LeggiReale(testo, valore) ? valore : 0.0;
}

template <typename Valore>
std::optional<Valore> DallaCache(const std::map<std::string, Valore>& cache, const std::string& chiave) {
    std::lock_guard<std::mutex> blocco(mutexCache);
    const auto trovato = cache.find(chiave);
    if (trovato == cache.end()) return std::nullopt;
    return trovato->second;
}

template <typename Valore>
Valore NellaCache(std::map<std::string, Valore>& cache, const std::string& chiave, Valore valore) {
    std::lock_guard<std::mutex> blocco(mutexCache);
    return cache.emplace(chiave, valore).first->second;  // a value stored meanwhile wins
}

double CalcolaGuadagno(const std::string& percorso) {
    double somma = 0.0;
    int32_t conteggio = 0;
    const bool letto = LeggiOpcode(percorso, "volume=", "0123456789+-.", [&](std::string_view valore) {
        somma += RealeOZero(valore);
        ++conteggio;
    });
    if (!letto || conteggio == 0) return 1.0;
    const double media = somma / conteggio;
    if (media >= -3.0) return 1.0;
    return platform::GuadagnoDaDb(-std::max(media, -12.0));
}

int32_t CalcolaTrasposizione(const std::string& percorso) {
    std::optional<int32_t> primo;
    bool tuttiUguali = true;
    const bool letto = LeggiOpcode(percorso, "transpose=", "0123456789+-", [&](std::string_view testo) {
        const int32_t valore = InteroOZero(testo);
        if (!primo) primo = valore;
        else if (valore != *primo) tuttiUguali = false;
    });
    if (!letto || !primo || !tuttiUguali || std::abs(*primo) < 12) return 0;
    return *primo;
}

}  // namespace

double GuadagnoCompensazioneSfz(const std::string& percorsoSfz) {
    if (!platform::Esiste(percorsoSfz)) return 1.0;
    if (const auto noto = DallaCache(cacheGuadagni, percorsoSfz)) return *noto;
    return NellaCache(cacheGuadagni, percorsoSfz, CalcolaGuadagno(percorsoSfz));
}

int32_t TrasposizioneSfz(const std::string& percorsoSfz) {
    if (!platform::Esiste(percorsoSfz)) return 0;
    if (const auto noto = DallaCache(cacheTrasposizioni, percorsoSfz)) return *noto;
    return NellaCache(cacheTrasposizioni, percorsoSfz, CalcolaTrasposizione(percorsoSfz));
}

void AzzeraCacheSfz() {
    std::lock_guard<std::mutex> blocco(mutexCache);
    cacheGuadagni.clear();
    cacheTrasposizioni.clear();
}
