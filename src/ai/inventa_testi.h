#pragma once
#include <string>
#include <string_view>
#include <vector>

// The AI lyrics tools' per-song files, the transcription JSON (<name>_testo.json) as the
// program reads it, and the alignment that gives pasted lyrics the transcribed word times.
// Nothing here starts a process or keeps state between calls.

// One transcribed word: its times in seconds and its normalised form (never empty).
struct TParolaT {
    double Inizio = 0;
    double Fine = 0;
    std::string Parola;
};
using TParoleT = std::vector<TParolaT>;

// One timed lyric line.
struct TRigaTesto {
    double Inizio = 0;
    double Fine = 0;
    std::string Testo;
};
using TRigheTesto = std::vector<TRigaTesto>;

// For <dir>/<name>.<ext>: "<dir>/<name>_Files/" (always added, also inside a "_Files"
// folder), and in it <name>_voce.wav, <name>_testo.json and <name>.lrc. Only computed.
std::string CartellaFileBrano(const std::string& audio);
std::string TestiPercorsoVoce(const std::string& audio);
std::string TestiPercorsoJson(const std::string& audio);
std::string TestiPercorsoLrc(const std::string& audio);

// The comparison form of a word: Unicode lower case; ASCII letters and digits and every
// non-ASCII character kept, except the punctuation block U+2000..U+203F and the inverted
// marks U+00A1 and U+00BF; at most 60 bytes.
std::string NormalizzaParola(std::string_view parola);

// The words of a text split at blanks (code 32) only; runs of blanks give no empty word.
void DividiParole(std::string_view testo, std::vector<std::string>& parole);

// Edit distance over bytes of the first 64 bytes of each string.
int DistanzaLevenshtein(std::string_view a, std::string_view b);

// 2 for equal words, 1 for close ones (at most 40 % of the longer word edited, lengths within
// 3 bytes, at least 3 bytes long), else -1.
int SomiglianzaParole(std::string_view a, std::string_view b);

// The words of a transcription in file order; the result is their number. A file that cannot
// be read or parsed, or a member of the wrong kind, throws with the JSON reader's message.
int CaricaParoleJson(const std::string& percorso, TParoleT& parole);

// The lines of a transcription as the lyrics editor shows them: one per segment whose text is
// not blank, with the segment's times as they are and its trimmed text, apostrophes mended.
// Errors as CaricaParoleJson; the lines are emptied first.
void CaricaRigheJson(const std::string& percorso, TRigheTesto& righe);

// The pasted lyrics' lines timed by the transcription. On failure Messaggio says why (in the
// interface language), Righe is empty and Percentuale 0.
struct TAbbinamentoTesto {
    std::string Messaggio;
    TRigheTesto Righe;
    int Percentuale = 0;  // exact word matches over pasted words
};
TAbbinamentoTesto AbbinaTestoAiTempi(const std::string& percorso, std::string_view testo);

// The word-timing file of a transcription, one row per word. False, with the destination
// untouched, for a missing, unreadable or non-object transcription or one without words; a
// missing "segments", a short word item, a time that is not a number or a failed write throws.
bool ScriviParoleDaTrascrizione(const std::string& percorso, const std::string& destinazione);

// " '" becomes "'" and " ’" becomes "’".
std::string SistemaApostrofi(std::string_view testo);
