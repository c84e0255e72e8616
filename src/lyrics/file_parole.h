#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/righe_testo.h"

// The word-timing file (".parole"): one line per group of pieces, "R" then pairs of start
// (whole ms) and piece text, all separated by TAB. A group's lyric text is its pieces' texts
// joined.

// One line for the pieces of a cue; TAB, CR and LF inside a piece are written as blanks.
std::string RigaParole(const std::vector<TSillabaRiga>& pezzi);

// A transcribed word with its start in seconds; a segment is the word list of one segment of
// the transcription.
struct TParolaTrascritta {
    double Inizio = 0;
    std::string Parola;
};
using TSegmentoTrascritto = std::vector<TParolaTrascritta>;

// One line per word: start rounded to the ms, the word with its TABs as blanks, trimmed (empty
// words left out) and followed by a blank unless the next word of its segment begins with an
// apostrophe. Empty when no line results.
std::string TestoParolePerParola(const std::vector<TSegmentoTrascritto>& segmenti);

struct TPezzoParole {
    double Secondi = 0;
    std::string Testo;
};
struct TGruppoParole {
    std::string Testo;
    std::vector<TPezzoParole> Pezzi;
};

// Lines split at TAB only; lines not beginning with "R" or with fewer than three fields are
// skipped; a time that is not an integer reads as 0.
std::vector<TGruppoParole> LeggiParole(std::string_view testo);

// The file read as UTF-8 bytes; true when at least one group was read.
bool LeggiFileParole(const std::string& percorso, std::vector<TGruppoParole>& gruppi);
