/*
 * Appends timed lines to a log file that belongs to one MIDI file. The log's path is shared by the
 * whole process, and an empty path means that logging is off and lines are dropped.
 * ApriLogDiagnosi must run first; it sets the path once the folder is ready and an oversized log
 * has been moved aside. The other writers build their text and pass it to LogDiagnosi, which takes
 * the mutex itself, so they must not hold it when they call.
 */
#include "services/log_diagnosi.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "platform/nomi_percorso.h"
#include "platform/testo_ascii.h"
#include "services/sidecar.h"

std::atomic<bool> PreascoltoInPreparazione{false};

namespace {

namespace fs = std::filesystem;

constexpr uintmax_t kLimiteLog = 2097152;  // 2 MiB; a log of exactly this size is kept

// Where this thread's lines go while a TTrattieniLog holds them; null: into the log.
thread_local std::vector<std::string>* RigheTrattenute = nullptr;

// Guards the path and every append, so lines from other threads never interleave with a
// rotation or with each other.
std::mutex& BloccoLog() {
    // Created on first use, so a line logged during static initialisation finds a ready mutex.
    static std::mutex blocco;
    return blocco;
}

std::string& Percorso() {
    static std::string percorso;
    return percorso;
}

std::string DueCifre(int valore) {
    char testo[8];
    std::snprintf(testo, sizeof testo, "%02d", valore);
    return testo;
}

std::string OraLocale(std::time_t secondi) {
    std::tm ora{};
    localtime_r(&secondi, &ora);
    return DueCifre(ora.tm_hour) + ":" + DueCifre(ora.tm_min) + ":" + DueCifre(ora.tm_sec);
}

// Now as "hh:nn:ss.zzz".
std::string OraConMillisecondi() {
    const auto adesso = std::chrono::system_clock::now();
    // The remainder keeps only the part below one second: 1234567 ms gives 567, printed as ".567".
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(adesso.time_since_epoch()).count() % 1000;
    char millesimi[8];
    std::snprintf(millesimi, sizeof millesimi, ".%03d", static_cast<int>(ms));
    return OraLocale(std::chrono::system_clock::to_time_t(adesso)) + millesimi;
}

void AccodaRiga(const std::string& percorso, const std::string& riga) {
    // The file is opened for each line, so no descriptor survives a rotation, and O_APPEND puts
    // the write at the current end of the file.
    const int fd = ::open(percorso.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return;
    const ssize_t scritti = ::write(fd, riga.data(), riga.size());
    static_cast<void>(scritti);  // a lost line is not reported
    ::close(fd);
}

// Moves an oversized log aside, replacing the older generation.
void RuotaLog(const std::string& log) {
    // These file system calls can throw; ApriLogDiagnosi catches that and leaves logging off.
    if (!fs::exists(fs::symlink_status(log)) || fs::file_size(log) <= kLimiteLog) return;
    // The 4 characters cut off are ".txt", so "x_log_diagnosi.txt" becomes
    // "x_log_diagnosi.old.txt".
    const std::string vecchio = log.substr(0, log.size() - 4) + ".old.txt";
    if (fs::exists(fs::symlink_status(vecchio))) fs::remove(vecchio);
    fs::rename(log, vecchio);
}

}  // namespace

std::string PercorsoLogDiagnosi() {
    std::lock_guard<std::mutex> blocco(BloccoLog());
    return Percorso();
}

void ApriLogDiagnosi(const std::string& Midi) {
    std::lock_guard<std::mutex> blocco(BloccoLog());
    // Cleared before anything can fail, so that a blank name or an error does not leave lines
    // going to the previous file's log.
    Percorso().clear();
    if (TestoVuoto(Midi)) return;
    try {
        // Made absolute so that a later change of the working directory does not move the log.
        const std::string midi = fs::absolute(Midi).lexically_normal().string();
        const std::string cartella = CartellaFilesDelMidi(midi);
        fs::create_directories(cartella);
        const std::string log = cartella + BaseNomeMidi(midi) + "_log_diagnosi.txt";
        RuotaLog(log);
        Percorso() = log;
    } catch (const std::exception&) {
        Percorso().clear();
    }
}

void LogDiagnosi(const std::string& Messaggio) {
    std::lock_guard<std::mutex> blocco(BloccoLog());
    // This test comes before the holding one, so with no log open a TTrattieniLog collects nothing
    // either.
    if (Percorso().empty()) return;
    if (RigheTrattenute != nullptr) {
        // Held bare, without time or line end; if the message is passed to LogDiagnosi later, it
        // gets the time of that later call.
        RigheTrattenute->push_back(Messaggio);
        return;
    }
    AccodaRiga(Percorso(), "  " + OraConMillisecondi() + "  " + Messaggio + "\n");
}

// The previous target is remembered, so holders can be nested. They must end in reverse order on
// the thread that made them, since RigheTrattenute is per thread, and Righe must outlive the
// holder.
TTrattieniLog::TTrattieniLog(std::vector<std::string>& Righe) : precedenti_(RigheTrattenute) {
    RigheTrattenute = &Righe;
}

TTrattieniLog::~TTrattieniLog() { RigheTrattenute = precedenti_; }

std::string TestoCellaGriglia(const std::string& Testo) {
    if (TestoVuoto(Testo)) return "(vuoto)";
    return std::string(NomeInPercorso(Testo));
}

void LogGrigliaCanali(const TTestiGriglia* Griglia) {
    // Leaves early when the log is closed, before any cell text is built. PercorsoLogDiagnosi has
    // released the mutex by the time LogDiagnosi locks it; the mutex is not recursive.
    if (PercorsoLogDiagnosi().empty() || Griglia == nullptr || Griglia->Colonne <= 3) return;
    const TTestiGriglia& g = *Griglia;
    LogDiagnosi("griglia: SF globale=" + TestoCellaGriglia(g.Cella(1, 1)));
    // Cella takes the column first, then the row. Channel rows start at 2, so row 2 is written as
    // "ch1".
    for (int32_t r = 2; r < static_cast<int32_t>(g.Righe.size()); ++r) {
        // rfind with position 0 tests only the beginning, so a state with more text after "Attivo"
        // is still logged, and that text shows in the brackets.
        if (g.Cella(2, r).rfind("Attivo", 0) != 0) continue;
        const std::string muto = (g.Colonne > 4 && g.Cella(4, r) == "Si") ? "  MUTO" : "";
        LogDiagnosi("griglia ch" + std::to_string(r - 1) + ": SF=" + TestoCellaGriglia(g.Cella(1, r)) +
                    "  Vol%=" + g.Cella(3, r) + "  Ton=" + g.Cella(5, r) + muto + "  [" + g.Cella(2, r) + "]");
    }
}

void LogStatoFile(const std::string& Etichetta, const std::string& Percorso) {
    // The parameter Percorso hides the function of the same name here, so the log's path is asked
    // for through PercorsoLogDiagnosi.
    if (PercorsoLogDiagnosi().empty()) return;
    struct stat info {};
    if (::stat(Percorso.c_str(), &info) != 0) {
        LogDiagnosi(Etichetta + ": " + Percorso + "  (FILE NON TROVATO)");
        return;
    }
    LogDiagnosi(Etichetta + ": " + Percorso + "  (" + std::to_string(static_cast<int64_t>(info.st_size)) +
                " byte, modificato " + OraLocale(info.st_mtime) + ")");
}

void LogFineCanale(int32_t Canale, int32_t CodiceUscita, const std::string& TestoWav, bool NelMix) {
    // Canale counts from 0 and is written from 1, matching the numbers of the grid lines: 0 gives
    // "ch1".
    LogDiagnosi("fine ch" + std::to_string(Canale + 1) + ": uscita motore=" + std::to_string(CodiceUscita) + "  " +
                TestoWav + (NelMix ? "  -> nel mix" : "  -> ESCLUSO DAL MIX"));
}

bool LogPreascoltoInCorso(const std::string& Cosa) {
    // Read once, so the logged line and the returned answer agree even if the flag changes
    // meanwhile. The flag is only looked at, not claimed for the caller.
    const bool inCorso = PreascoltoInPreparazione.load();
    if (inCorso) LogDiagnosi(Cosa + ": IGNORATO, preparazione di un preascolto gia' in corso");
    return inCorso;
}
