#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lyrics/ass_testi.h"

// Word times for the lines of the karaoke video: from the word-timing file when it matches the
// SRT, else from the timing groups inside each line's window, else aligned and interpolated;
// then long lines are cut into chunks that fit the picture.

// A timed word rebuilt from the pieces of the word-timing file.
struct TParolaVecchiaAss {
    double Tempo = 0;
    std::string Chiave;
};
using TArrVecchieAss = std::vector<TParolaVecchiaAss>;
using TArrStrAss = std::vector<std::string>;
using TArrDblAss = std::vector<double>;

// The text without TAB, LF, CR, space and ! " ' , - . : ; ?, ASCII letters upper-cased.
std::string ChiaveParola(std::string_view testo);

// The words of a text, split at TAB, LF, CR and space.
TArrStrAss SpezzaInParole(std::string_view testo);

// The groups of the word-timing file (text = its pieces joined, pieces in seconds); false and
// nothing for a missing file or one without a valid line.
bool CaricaParoleSidecar(const std::string& percorso, TArrayRigaAss& gruppi);

// True, with the lines given their words, when the whole file matches the lines.
bool AbbinaParole(TArrayRigaAss& righe, const TArrayRigaAss& gruppi);

// Every line gets words or is shown whole; stimate counts the lines whose times were
// estimated. False only with no lines.
bool CostruisciParole(TArrayRigaAss& righe, const TArrayRigaAss& gruppi, int32_t& stimate);

// Times for the words of a line from the timed words of its window (longest common
// subsequence, the rest interpolated over the range).
void AllineaParoleLcs(const TArrStrAss& parole, const TArrVecchieAss& vecchie, TArrDblAss& tempi, double inizio,
                      double fine);

// How many words from k form the next chunk of a long line.
int32_t ParolePerPezzo(const TArrStrAss& parole, int32_t k, int32_t lunghezzaRiga);

// Lines of more than 7 words or 54 characters replaced by their chunks.
void LimitaParolePerFrase(TArrayRigaAss& righe);
