#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The alternative-bank menu of the channel grid as plain data: the window turns it into
// menu items. A bank entry's hint is its full path, the only link from the entry to its file.

struct TVoceMenuSF {
    std::string Titolo;        // "-" is a separator
    std::string Suggerimento;  // a bank entry's full path; "" otherwise
    bool Abilitata = true;
    bool Cerca = false;  // the "Search..." entry
    std::vector<TVoceMenuSF> Voci;
};

// What the menu is built from, gathered by the window at the right click.
struct TDatiMenuSF {
    bool Inglese = false;
    bool MotoreSfz = false;
    std::string CartellaFamiglia;            // existing folder, "" when none is set
    std::string BancoAttuale;                // the clicked row's bank, "" for none
    std::vector<std::string> BanchiGriglia;  // column 1 of rows 2 to the last
    std::vector<std::string> SfzFamiglie;    // the family table's SFZ banks
    std::string UltimaDirRicercaSFZ;         // the settings' last SFZ search folder
};

inline constexpr size_t kMassimoVociFamiglia = 400;
inline constexpr size_t kMassimoVociSfzNote = 300;

// The grouping key of a file name: up to its first blank, "(", "_", "-" or ".", lower case;
// the whole name in lower case when that part is empty.
std::string PrefissoNomeSF(const std::string& nome);

// A plain caption entry.
TVoceMenuSF NuovaVoceMenuSF(const std::string& titolo, bool abilitata);

// One bank entry: the name with every "&" doubled, the path as hint.
void AggiungiVoceSF(TVoceMenuSF& genitore, const std::string& nome, const std::string& percorso);

// Bank entries under the parent: flat below 26 names, else grouped by PrefissoNomeSF, the
// names of single keys gathered by their first character under "Altri - ".
void AggiungiVociSFRaggruppate(const std::vector<std::string>& nomi, const std::vector<std::string>& percorsi,
                               TVoceMenuSF& genitore);

// The known-SFZ section: the .sfz banks of the folders that hold the grid's, the family
// table's and the last searched SFZ banks, at most kMassimoVociSfzNote.
void AggiungiBanchiSFZNoti(const TDatiMenuSF& dati, TVoceMenuSF& menu);

// The whole submenu's entries (the window adds them to its own submenu).
TVoceMenuSF CostruisciMenuSFAlternativi(const TDatiMenuSF& dati);

// The hints of every enabled entry without sub-entries, depth first, without duplicates.
void RaccogliPercorsiMenu(const TVoceMenuSF& voce, std::vector<std::string>& percorsi);

// The .sfz and .sf2 files below a folder, appended to lista unless listed: a folder is read
// only down to depth 5, while at most 4000 folders have been read (cartelle counts them over
// every call) and the list holds at most 6000 paths. Names starting with "." are skipped.
void CercaSoundFontRicorsivo(const std::string& cartella, int32_t profondita, std::vector<std::string>& lista,
                             int32_t& cartelle);

// The roots of the free-text search: each bank path cut to the folder two levels above its
// own, kept when longer than 12 characters, existing and not listed yet.
std::vector<std::string> RadiciRicercaSF(const std::vector<std::string>& banchi);

// The gathered paths whose lower-case form contains the text (lower case), in order.
std::vector<std::string> CorrispondenzeRicercaSF(const std::vector<std::string>& percorsi, const std::string& testo);
