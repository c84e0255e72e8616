#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

// The model of an .sfz bank the in-tune copies are made from: the text with "#include" and
// "#define" resolved, the header and opcode tokens in order (so that the bank can be written
// out again with a few opcodes changed) and one record per region with what the renderer
// applies to it. Unlike the quality reader these routines raise std::runtime_error with the
// texts the tuning run reports; the expanded text is capped so that includes that fan out
// end as an error instead of exhausting memory.

// One header ("<" name ">", name lower-cased) or opcode (name as written, value trimmed).
struct TTokSfz {
    bool Intestazione = false;
    std::string Chiave;
    std::string Valore;
    int32_t Regione = -1;  // the region whose header or opcode this is; -1 outside regions
};

// Starts with room for 64 tokens and grows to twice its length plus 64; Conta is the count.
struct TTokArr {
    std::vector<TTokSfz> Elementi;
    int32_t Conta = 0;
};

struct TRegSfz {
    int32_t LoKey = 0, HiKey = 127;
    int32_t LoVel = 0, HiVel = 127;
    int32_t SeqLength = 1, SeqPosition = 1;
    double Tune = 0;
    bool Misurabile = true;   // can be probed by a plain note-on
    bool Isolata = false;     // must be measured alone (round robin, velocity crossfade)
    std::string DefaultPath;  // the default_path in force at its header
    // Filled by the tuning run.
    bool DaCorreggere = false;
    double Scarto = 0;
    int32_t NuovoTune = 0;
};

// global, master, group, region: lower-cased opcode name to value as written.
enum TLivelloTabellaSfz : int32_t { ltGlobal, ltMaster, ltGroup, ltRegion };

// What one reading of a bank keeps; owned by the caller's run.
struct TLetturaSfzBanco {
    std::vector<std::pair<std::string, std::string>> Definizioni;  // names with their "$"
    std::vector<std::string> Righe;                               // the expanded lines
    std::array<std::map<std::string, std::string>, 4> Tabelle;
    std::string DefaultPath;  // in force; empty at the start
    size_t Caratteri = 0;     // of the expanded lines, against the cap
};

// The cap on the expanded text: lines and characters.
inline constexpr size_t kMassimoRigheSfzBanco = 200000;
inline constexpr size_t kMassimiCaratteriSfzBanco = 32u << 20;

// Appends the file's usable lines, expanded, to l.Righe (first call: absolute bank path,
// its folder, depth 0). Raises "include troppo annidati", "include non valido",
// "include non trovato: <path>", "banco troppo grande" and "file non leggibile: <path>".
void CaricaTestoSfz(const std::string& file, const std::string& cartellaBanco, TLetturaSfzBanco& l,
                    int32_t profondita);

// The text with "$" variables replaced (the longest defined name at each "$"; the first
// defined among equally long ones). Raises "banco troppo grande" past the cap.
std::string EspandiVariabiliSfz(const std::string& testo,
                                const std::vector<std::pair<std::string, std::string>>& definizioni);

// Raises "intestazione SFZ non chiusa".
void TokenizzaSfz(const std::string& testo, TTokArr& token);
void AggiungiTokenSfz(TTokArr& token, bool intestazione, const std::string& chiave, const std::string& valore);

// Tokens to regions in bank order; fills every token's Regione and l.DefaultPath.
void RegioniSfz(TTokArr& token, TLetturaSfzBanco& l, std::vector<TRegSfz>& regioni);

// The effective value of an opcode (lower-case name) for the open region: the first
// non-empty of its region, group, master and global tables; "" when none.
std::string ValoreOpcodeSfz(const TLetturaSfzBanco& l, const std::string& nome);

// Completes the open region from the tables.
void ChiudiRegioneSfz(const TLetturaSfzBanco& l, TRegSfz& regione);

// "60", "c4" (60), "c#4", "db4", "c-1" (0).
bool NotaDaTestoSfz(const std::string& testo, int32_t& nota);

// The absolute sample path; a "*" generator as written. Raises "campione non trovato: "
// followed by the value as written.
std::string RisolviCampioneSfz(const std::string& valore, const std::string& defaultPath,
                               const std::string& cartellaBanco);
