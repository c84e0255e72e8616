#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "lyrics/ass_testi.h"

// The small file and program services of the karaoke video render.

// The local time now, to the millisecond.
struct TOraLocale {
    std::tm Ora{};
    int32_t Millesimi = 0;
};
TOraLocale OraLocale();

// Appends "hh:nn:ss.zzz" (local time), two blanks and the message as one line; nothing for an
// empty path; I/O errors are ignored, a log must never stop a render.
void LogRiga(const std::string& percorsoLog, const std::string& messaggio);

// The file moved over the destination by the platform's safe replacement, so that a failure
// at any step keeps the earlier destination.
bool CopiaFileAtomica(const std::string& sorgente, const std::string& destinazione);

// Every file of the folder, then the folder; failures ignored, nothing for an empty name.
void RimuoviCartellaTemp(const std::string& cartella);

// The size in bytes; -1 when the file is not there.
int64_t DimensioneFile(const std::string& percorso);

// The bytes as they are (no byte-order mark, no line end added); false when it cannot be
// written.
bool ScriviFileTesto(const std::string& percorso, const std::string& testo);

// Seconds as "h:mm:ss.cc" for the credits line.
inline std::string TempoAss(double secondi) { return TempoAssTesti(secondi); }

// Appends the end-credits event (layer 1, centred, white 36 px) to the ASS file; its line
// breaks become "\N". False when end is not after start, the file is missing or unwritable.
bool AggiungiCreditiAss(const std::string& percorsoAss, const std::string& testo, double inizio, double fine);

// The audio's duration in seconds from ffprobe, read while it runs and within a time limit;
// 0 on any failure, with the Italian messages unless quiet (which silences only the missing
// program).
double GetAudioDuration(const std::string& percorso, bool silenzioso);

// The same reading for the lyrics-sync window: silent, a "," read as ".", 0 on any failure.
double DurataFfprobe(const std::string& percorso);
