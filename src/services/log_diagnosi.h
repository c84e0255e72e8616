#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "services/testi_griglia.h"

// The song's diagnostic log, <song folder>/<base>_log_diagnosi.txt: plain Italian lines for
// the user and for support, never read back by the program. Each line is two blanks, the
// local time "hh:nn:ss.zzz", two blanks, the message bytes unchanged and a line feed. Lines
// come from the GUI thread and from passes running on other threads (through the log hooks
// the run header installs), so the log's path and every append are guarded by one lock.
// Nothing here reports an error: a log that cannot be opened or written is simply skipped.

// Full path of the log open for the current run, "" while none is open. Its folder is the
// song folder in which the tuning, balancing and preview reports are written while it is set.
std::string PercorsoLogDiagnosi();

// True while the whole-song or single-channel preview prepares its audio (set and cleared
// by those jobs).
extern std::atomic<bool> PreascoltoInPreparazione;

// Opens the song's log: makes the song folder and moves a log larger than 2 MiB aside to
// <base>_log_diagnosi.old.txt. A blank MIDI path, or a folder that cannot be made, leaves
// no log open. The path stays set after the job ends, so later grid operations log into it.
void ApriLogDiagnosi(const std::string& Midi);

// Appends one line; nothing while no log is open. Callable from any thread.
void LogDiagnosi(const std::string& Messaggio);

// While one lives, the lines its thread logs (while a log is open) go into Righe instead,
// for work done ahead of its turn: the caller logs them once their turn comes, or drops them
// with the work.
class TTrattieniLog {
public:
    explicit TTrattieniLog(std::vector<std::string>& Righe);
    ~TTrattieniLog();
    TTrattieniLog(const TTrattieniLog&) = delete;
    TTrattieniLog& operator=(const TTrattieniLog&) = delete;

private:
    std::vector<std::string>* precedenti_;
};

// "(vuoto)" for a blank cell, else the file-name part of the cell text.
std::string TestoCellaGriglia(const std::string& Testo);

// Dumps the global SoundFont and every active channel row; nothing unless a log is open, a
// grid is given and it has more than 3 columns.
void LogGrigliaCanali(const TTestiGriglia* Griglia);

// Logs a file's size and modification time, or that it is missing; nothing while no log is
// open.
void LogStatoFile(const std::string& Etichetta, const std::string& Percorso);

// The end-of-render verdict of one channel (0-based; logged 1-based).
void LogFineCanale(int32_t Canale, int32_t CodiceUscita, const std::string& TestoWav, bool NelMix);

// The value of PreascoltoInPreparazione; when it is true the caller's action is logged as
// ignored.
bool LogPreascoltoInCorso(const std::string& Cosa);
