#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "soundfonts/qualita_sf.h"

// The folder search of the family dialog: the bank files of one kind below a folder, ranked
// for each family whose cell is empty by name (PunteggioNomeFamiglia) and by the quality
// measured inside the files (through the quality cache), with out-of-tune banks, .sfz banks
// missing their samples and .sf2 banks without the family's instrument left out; a complete
// General MIDI set is preferred when no single-instrument file is clearly better.

inline constexpr int32_t kFamiglieRicercaSF = 23;
inline constexpr size_t kMassimoFileRicercaSF = 20000;
inline constexpr int32_t kProfonditaRicercaSF = 24;

struct TDatiRicercaSF {
    std::string Estensione;  // ".sfz" or ".sf2"
    std::string Cartella;    // the chosen folder, with its trailing separator
    std::array<std::string, kFamiglieRicercaSF> Cercate;  // trimmed cells of the searched column
    std::array<std::string, kFamiglieRicercaSF> Nomi;     // family display names
    std::function<void()> Pompa;                          // lets the UI process pending events
};

struct TEsitoRicercaSF {
    size_t Candidati = 0;  // files of the searched kind examined
    std::array<std::string, kFamiglieRicercaSF> Proposte;  // "" where nothing is proposed
    int32_t NumeroProposte = 0;
    int32_t SfzScartati = 0;    // .sfz missing over 20 % of their samples
    int32_t Sf2Rifiutati = 0;   // .sf2 without the family's instrument, once per family
    std::string RigheProposte;  // one line per proposal
    std::string FamiglieVuote;  // "  " + name per family left without proposal
    std::vector<std::string> SfzCreati;  // automatic .sfz written for bare sample folders
    std::vector<std::string> CreazioniFallite;
    int32_t Misure = 0;  // banks read from disk (the rest came from the quality cache)
};

// A candidate against the family's best so far: the higher valid score, then the higher
// name score, then the shorter path.
bool MiglioreQualitaSF(const TQualitaSF& q, int32_t punteggio, const std::string& percorso,
                       const TQualitaSF& migliore, int32_t punteggioMigliore, const std::string& percorsoMigliore);

// The search; the quality cache must point at its file already.
TEsitoRicercaSF CercaBanchiFamiglie(const TDatiRicercaSF& dati);

// The summary text of a finished search (Italian, as the search's log keeps it).
std::string RiepilogoRicercaSF(const TDatiRicercaSF& dati, const TEsitoRicercaSF& esito, int32_t core,
                               double secondi);
