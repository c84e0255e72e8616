#include "soundfonts/cache_qualita_sf.h"

#include <sys/stat.h>

#include <charconv>

#include "platform/file_binario.h"
#include "platform/formato_numeri.h"
#include "platform/righe_testo.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"

TStatoQualitaSF StatoQualitaSF;

namespace {

constexpr const char* kPrimaRiga = "ZORSFQ1";

TStatoQualitaSF& S() { return StatoQualitaSF; }

std::string NomeRiga(const std::string& riga) { return riga.substr(0, riga.find('\t')); }

void Indicizza(TRigheCacheQualita::iterator riga) {
    S().IndiceCache[MinuscoleAscii(NomeRiga(*riga))].push_back(riga);
}

// The line is the first of its key in the list whenever it is deleted (the first of the
// list, or the one a lookup found), so it leaves the front of its index entry.
void Elimina(TRigheCacheQualita::iterator riga) {
    const auto voce = S().IndiceCache.find(MinuscoleAscii(NomeRiga(*riga)));
    if (voce != S().IndiceCache.end()) {
        std::erase(voce->second, riga);
        if (voce->second.empty()) S().IndiceCache.erase(voce);
    }
    S().CacheQualita->erase(riga);
}

std::optional<TRigheCacheQualita::iterator> Trova(const std::string& chiave) {
    const auto voce = S().IndiceCache.find(MinuscoleAscii(chiave));
    if (voce == S().IndiceCache.end() || voce->second.empty()) return std::nullopt;
    return voce->second.front();
}

bool CercaValoreCache(const std::string& percorso, const std::string& tag, std::string& valore) {
    const std::string chiave = ChiaveCacheQualita(percorso, tag);
    if (chiave.empty()) return false;
    CaricaCacheQualita();
    const auto riga = Trova(chiave);
    if (!riga) return false;
    valore = (*riga)->substr((*riga)->find('\t') + 1);
    return true;
}

void ScriviValoreCache(const std::string& percorso, const std::string& tag, const std::string& valore) {
    const std::string chiave = ChiaveCacheQualita(percorso, tag);
    if (chiave.empty()) return;
    CaricaCacheQualita();
    if (const auto riga = Trova(chiave)) Elimina(*riga);
    if (S().CacheQualita->size() >= kMassimoRigheCacheQualita) Elimina(S().CacheQualita->begin());
    Indicizza(S().CacheQualita->insert(S().CacheQualita->end(), chiave + "\t" + valore));
    S().CacheQualitaModificata = true;
}

std::vector<std::string> Campi(const std::string& valore) {
    std::vector<std::string> campi;
    size_t inizio = 0;
    for (size_t bar = valore.find('|'); bar != std::string::npos; bar = valore.find('|', inizio)) {
        campi.push_back(valore.substr(inizio, bar - inizio));
        inizio = bar + 1;
    }
    campi.push_back(valore.substr(inizio));
    return campi;
}

int32_t Intero(const std::string& testo) {
    int32_t n = 0;
    const auto [fine, errore] = std::from_chars(testo.data(), testo.data() + testo.size(), n);
    return errore == std::errc() && fine == testo.data() + testo.size() ? n : 0;
}

std::string Bool(bool b) { return b ? "1" : "0"; }

// General format, up to 15 significant digits, "." whatever the locale.
std::string Reale(double v) {
    char testo[40];
    const auto fine = std::to_chars(testo, testo + sizeof testo, v, std::chars_format::general, 15);
    return std::string(testo, fine.ptr);
}

}  // namespace

void ReimpostaStatoQualitaSF() { StatoQualitaSF = TStatoQualitaSF{}; }

std::string PulisciTestoCache(const std::string& testo) {
    std::string pulito = testo;
    for (char& c : pulito)
        if (c == '\t' || c == '\n' || c == '\r' || c == '|') c = ' ';
    return pulito;
}

std::string ChiaveCacheQualita(const std::string& percorso, const std::string& tag) {
    if (S().SFQualitaCacheFile.empty()) return {};
    auto memo = S().MemoInfoFile.find(percorso);
    if (memo == S().MemoInfoFile.end()) {
        struct stat info {};
        if (percorso.empty() || stat(percorso.c_str(), &info) != 0) return {};
        memo = S().MemoInfoFile.emplace(percorso, TInfoFileCache{info.st_size, info.st_mtime}).first;
    }
    return percorso + "|" + std::to_string(memo->second.Dimensione) + "|" + std::to_string(memo->second.DataFile) +
           "|" + tag;
}

void CaricaCacheQualita() {
    if (S().CacheQualita && S().CacheQualitaFile == S().SFQualitaCacheFile) return;
    if (S().CacheQualita) SfCacheSalva();
    S().CacheQualita.emplace();
    S().IndiceCache.clear();
    S().CacheQualitaFile = S().SFQualitaCacheFile;
    S().CacheQualitaModificata = false;
    std::vector<uint8_t> byte;
    if (S().CacheQualitaFile.empty() || !platform::LeggiFileBinario(S().CacheQualitaFile, byte)) return;
    const std::vector<std::string> righe = platform::RigheLf(byte);
    if (righe.empty() || righe.front() != kPrimaRiga) return;
    for (size_t i = 1; i < righe.size() && S().CacheQualita->size() < kMassimoRigheCacheQualita; ++i) {
        if (righe[i].find('\t') != std::string::npos)
            Indicizza(S().CacheQualita->insert(S().CacheQualita->end(), righe[i]));
    }
}

std::string ValoreQualitaCache(const TQualitaSF& q) {
    return Bool(q.Valida) + "|" + Bool(q.StrumentoAssente) + "|" + std::to_string(q.Punti) + "|" +
           std::to_string(q.ZoneTastiera) + "|" + std::to_string(q.LivelliDinamica) + "|" +
           std::to_string(q.FrequenzaCampioni) + "|" + std::to_string(q.BitCampioni) + "|" + Bool(q.Stereo) + "|" +
           Reale(q.DimensioneMB) + "|" + std::to_string(q.RoundRobin) + "|" + std::to_string(q.CampioniTotali) + "|" +
           std::to_string(q.CampioniMancanti) + "|" + PulisciTestoCache(q.NomePreset);
}

bool QualitaDaValoreCache(const std::string& valore, TQualitaSF& qualita) {
    qualita = QualitaVuota();
    const std::vector<std::string> c = Campi(valore);
    if (c.size() < 13) return false;
    double mb = 0.0;
    if (!platform::LeggiReale(c[8], mb)) mb = 0.0;
    qualita = {c[0] == "1", c[1] == "1", Intero(c[2]), Intero(c[3]), Intero(c[4]), Intero(c[5]), Intero(c[6]),
               c[7] == "1", mb, Intero(c[9]), Intero(c[10]), Intero(c[11]), c[12]};
    return true;
}

bool SfCacheCerca(const std::string& percorso, const std::string& tag, TQualitaSF& qualita) {
    qualita = QualitaVuota();
    std::string valore;
    return CercaValoreCache(percorso, tag, valore) && QualitaDaValoreCache(valore, qualita);
}

void SfCacheScrivi(const std::string& percorso, const std::string& tag, const TQualitaSF& qualita) {
    ScriviValoreCache(percorso, tag, ValoreQualitaCache(qualita));
}

bool SfCacheCercaEgm(const std::string& percorso, bool& gm) {
    gm = false;
    std::string valore;
    if (!CercaValoreCache(percorso, "E", valore)) return false;
    gm = valore == "1";
    return true;
}

void SfCacheScriviEgm(const std::string& percorso, bool gm) { ScriviValoreCache(percorso, "E", Bool(gm)); }

void SfCacheSalva() {
    S().MemoInfoFile.clear();
    if (!S().CacheQualita || !S().CacheQualitaModificata || S().CacheQualitaFile.empty()) return;
    std::string testo = std::string(kPrimaRiga) + "\n";
    for (const std::string& riga : *S().CacheQualita) testo += riga + "\n";
    // Written beside the old file and moved into place: a failed save never leaves half a cache.
    std::string messaggio;
    if (platform::SostituisciFileConTesto(S().CacheQualitaFile, testo, messaggio)) S().CacheQualitaModificata = false;
}
