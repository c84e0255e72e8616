#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The karaoke subtitle file (ASS, v4.00+) that the video burns into its 1280 x 720 picture,
// and the word times of its lines. The "[Events]" section comes last, so the render can
// append its credits line to the file.

// One timed word or syllable, with the blank that ends a word.
struct TSillabaAss {
    double Tempo = 0;  // seconds from the start of the audio
    std::string Testo;
};

// One subtitle line: the cue's interval and text; SoloRiga shows it whole, without word times.
struct TRigaAss {
    double Inizio = 0;
    double Fine = 0;
    std::string Testo;
    bool SoloRiga = false;
    std::vector<TSillabaAss> Parole;  // in time order; may be empty
};
using TArrayRigaAss = std::vector<TRigaAss>;

enum TModoTesti { mtRiga = 0, mtParole3 = 1 };

// The number of UTF-8 characters: bytes that are not continuation bytes 0x80-0xBF.
int32_t LunghezzaUtf8(std::string_view testo);

// The font size that keeps the text within 1180 script pixels at that width factor.
int32_t CorpoAdattato(std::string_view testo, int32_t corpo, double fattore);

// Seconds as "h:mm:ss.cc", hundredths rounded (ties to even), negative as 0.
std::string TempoAssTesti(double secondi);

// CR and LF as blanks, "\" as "/", braces as parentheses: lyric text never opens a tag.
std::string PulisciTestoAss(std::string_view testo);

// One "Dialogue:" line with its LF, or nothing when it would last 0.01 s or less.
std::string RigaDialogo(const std::string& stile, const std::string& testo, double inizio, double fine);

// Writes the file. False with no lines or when it cannot be saved; messaggio is empty or one of
// the two notes on the word times (the first one means the lines were written line by line).
bool ScriviAss(const std::string& percorso, const TArrayRigaAss& righe, TModoTesti modo, const std::string& font,
               int32_t corpo, std::string& messaggio);

// The whole file text that ScriviAss saves; empty with no lines.
std::string TestoAss(const TArrayRigaAss& righe, TModoTesti modo, const std::string& font, int32_t corpo,
                     std::string& messaggio);
