#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "soundfonts/qualita_sf.h"

// Bank measurements kept between searches in a text file beside the global settings file,
// keyed by the bank's path, size, modification time and a tag ("F0".."F22" an SF2 for a
// family, "Z0"/"Z1" an SFZ as melodic bank or drum kit, "E" whether an SF2 is a full
// General MIDI set), so that a later search only measures banks that are new or changed.
// GUI thread only; nothing raises or shows a message: a missing, unreadable or foreign file
// behaves as an empty cache, and a file that cannot be written keeps the lines in memory.

inline constexpr const char* kNomeCacheQualitaSF = "zor_cache_qualita_sf.txt";
inline constexpr size_t kMassimoRigheCacheQualita = 20000;

// A bank's size and time, read from the disk once per search.
struct TInfoFileCache {
    int64_t Dimensione = 0;
    int64_t DataFile = 0;  // modification time in seconds
};

using TRigheCacheQualita = std::list<std::string>;  // "key TAB value" in file order

struct TStatoQualitaSF {
    std::string SFQualitaCacheFile;  // empty: cache off
    std::optional<TRigheCacheQualita> CacheQualita;  // absent until first use
    std::string CacheQualitaFile;                    // the file those lines belong to
    bool CacheQualitaModificata = false;
    std::map<std::string, TInfoFileCache> MemoInfoFile;
    // Each line's key, case-folded, to its lines in file order: a lookup answers as a scan
    // for the first line of that key would, without walking up to 20,000 lines.
    std::unordered_map<std::string, std::vector<TRigheCacheQualita::iterator>> IndiceCache;
};

extern TStatoQualitaSF StatoQualitaSF;

// Forgets the loaded lines, the memo and the cache file (tests).
void ReimpostaStatoQualitaSF();

// True and the record when a quality value of at least 13 fields is stored for the bank and
// tag; otherwise false and the empty record.
bool SfCacheCerca(const std::string& percorso, const std::string& tag, TQualitaSF& qualita);
void SfCacheScrivi(const std::string& percorso, const std::string& tag, const TQualitaSF& qualita);
// True when an "E" entry exists; gm is true exactly when it says "1".
bool SfCacheCercaEgm(const std::string& percorso, bool& gm);
void SfCacheScriviEgm(const std::string& percorso, bool gm);
// Forgets the sizes and times read, then writes the file when something changed.
void SfCacheSalva();

// The steps above, for the tests and the benchmark.
std::string ChiaveCacheQualita(const std::string& percorso, const std::string& tag);
void CaricaCacheQualita();
std::string PulisciTestoCache(const std::string& testo);
std::string ValoreQualitaCache(const TQualitaSF& qualita);
// False (and the empty record) for a value of fewer than 13 fields.
bool QualitaDaValoreCache(const std::string& valore, TQualitaSF& qualita);
