/*
 * Turns down short bursts in wind stems and swaps the changed files in for the originals.
 * RegolaPunteBrevi checks the lists and calls Esegui, which measures every active stem, writes the
 * cut copies beside the originals, and only when all are written renames them into place. Each
 * stem's TStatoStem records how far its swap has got, and Ripristina reads that record to undo the
 * swaps when an exception ends the run.
 */
#include "audio/punte_brevi.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "audio/inviluppo_wav.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFinestraMs = 20.0;

// The last three fields drive the clean-up: fileTagliato names a cut copy not yet in place, backup
// names where the original was moved, and sostituito says the stem's path now holds the cut copy.
struct TStatoStem {
    TPunteSerie potenza;
    TPunteSerie inviluppo;
    int32_t eventi = 0;
    double taglioMassimo = 0.0;
    double secondi = 0.0;
    std::string fileTagliato;
    std::string backup;
    bool sostituito = false;
};

// Turns a refusal by the callback into an exception, which leaves nested loops at once. An empty
// callback never cancels. Only a reference is kept, so the callback must outlive this object.
class Controllo {
public:
    explicit Controllo(const TPunteContinua& continua) : continua_(continua) {}
    void operator()() const {
        if (continua_ && !continua_()) throw EPunteInterrotte();
    }

private:
    const TPunteContinua& continua_;
};

void Riporta(const TPunteDiagnosi& diagnosi, const std::string& riga) {
    if (diagnosi) diagnosi(riga);
}

// A new empty file in the stem's folder named prefisso + six characters + ".tmp".
std::string NuovoFileAccanto(const std::string& stem, const std::string& prefisso) {
    // Staying in the stem's own folder keeps the later renames within one file system, where a
    // rename needs no copying.
    const fs::path cartella = fs::path(stem).parent_path();
    std::string modello = (cartella / (prefisso + "XXXXXX.tmp")).string();
    // The 4 is the length of ".tmp"; mkstemps fills in the six X characters before it, directly in
    // modello, and creates the file.
    const int fd = mkstemps(modello.data(), 4);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "File temporaneo non creato in " + cartella.string());
    close(fd);
    return modello;
}

// Reports failure by its result, so that Ripristina can carry on with the next stem.
bool Rinomina(const std::string& da, const std::string& a) {
    std::error_code ec;
    fs::rename(da, a, ec);
    return !ec;
}

// Mean square of every sample of each 20 ms window, with the stem's manual gain undone.
TPunteSerie SeriePotenza(TWav& wav, double fattore, const Controllo& controlla) {
    const int64_t finestra = FramePerFinestra(wav.Frequenza(), kFinestraMs);
    TPunteSerie serie;
    serie.reserve(static_cast<size_t>((wav.NumFrame() + finestra - 1) / finestra));
    TPunteSerie blocco;
    for (;;) {
        controlla();
        if (wav.Leggi(static_cast<int32_t>(finestra), blocco) == 0) break;
        double somma = 0.0;
        for (double v : blocco) somma += v * v;
        // Gain acts on amplitude, so its square is divided out: samples of 0.2 with a factor of 2
        // give 0.04 / 4 = 0.01. A short last window is averaged over its own size.
        serie.push_back(somma / static_cast<double>(blocco.size()) / (fattore * fattore));
    }
    return serie;
}

// stati is filled in as the work proceeds rather than returned at the end, so the caller can still
// undo everything after a throw.
bool Esegui(const std::vector<std::string>& stem, const std::vector<int32_t>& programmi,
            const std::vector<bool>& attivi, const std::vector<double>& fattori, const Controllo& controlla,
            const TPunteDiagnosi& diagnosi, std::vector<TStatoStem>& stati) {
    const size_t n = stem.size();
    TPunteProfili potenze(n);
    bool primo = true;
    uint32_t frequenza = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!attivi[i]) continue;
        controlla();
        // The factor is a divisor in SeriePotenza, so zero must be refused. Inactive stems are not
        // checked and keep an empty series.
        if (!std::isfinite(fattori[i]) || fattori[i] <= 0.0) throw std::runtime_error("Fattore manuale non valido");
        TWav wav(stem[i]);
        if (primo) frequenza = wav.Frequenza();
        primo = false;
        // With one shared rate, window i covers the same stretch of time in every series.
        if (wav.Frequenza() != frequenza) throw std::runtime_error("Frequenze degli stem diverse");
        potenze[i] = SeriePotenza(wav, fattori[i], controlla);
    }

    for (size_t i = 0; i < n; ++i) {
        if (!attivi[i] || !ProgrammaFiato(programmi[i])) continue;
        TStatoStem& s = stati[i];
        InviluppoPunte(s.inviluppo, static_cast<int32_t>(i), potenze, programmi, attivi, s.eventi, s.taglioMassimo,
                       s.secondi);
        if (s.eventi == 0) continue;
        // The name is stored before any audio is written, so a throw halfway through still lets
        // eliminaTagli find the partial copy.
        s.fileTagliato = NuovoFileAccanto(stem[i], "pbr");
        TWav wav(stem[i]);
        ScriviWavConInviluppo(wav, s.fileTagliato, FramePerFinestra(wav.Frequenza(), kFinestraMs), s.inviluppo, -1.0,
                              controlla, "Inviluppo punte incompleto");
    }

    // The last point where a run can be cancelled; from here on the callback is not asked, so a
    // cancel can't fall between two swaps.
    controlla();
    for (size_t i = 0; i < n; ++i) {
        TStatoStem& s = stati[i];
        if (s.fileTagliato.empty()) continue;
        const std::string backup = NuovoFileAccanto(stem[i], "pbb");
        // The new file only served to obtain an unused name, which the original now takes.
        platform::Elimina(backup);
        if (!Rinomina(stem[i], backup)) throw std::runtime_error("Backup stem fallito");
        // Set only once the rename has succeeded, because Ripristina takes a name here as proof
        // that the original lies there. If the next rename fails, the stem's path is empty and
        // sostituito still false, so the original is simply moved back.
        s.backup = backup;
        if (!Rinomina(s.fileTagliato, stem[i])) throw std::runtime_error("Sostituzione stem fallita");
        s.fileTagliato.clear();
        s.sostituito = true;
    }
    // Backups are kept until every stem is swapped: a failure on the third can still undo the
    // first two.
    for (TStatoStem& s : stati) {
        platform::Elimina(s.backup);
        s.backup.clear();
    }

    bool sostituiti = false;
    for (size_t i = 0; i < n; ++i) {
        const TStatoStem& s = stati[i];
        sostituiti = sostituiti || s.sostituito;
        if (!attivi[i] || !ProgrammaFiato(programmi[i])) continue;
        Riporta(diagnosi, "punte brevi idx1 " + fs::path(stem[i]).filename().string() + ": " +
                              std::to_string(s.eventi) + " eventi <=300 ms, massimo " +
                              platform::FormatFloat("0.00", s.taglioMassimo) + " dB, azione " +
                              platform::FormatFloat("0.00", s.secondi) + " s (RMS 20 ms, margine +3 dB)");
    }
    return sostituiti;
}

// Puts every stem that has a backup back as it was.
void Ripristina(const std::vector<std::string>& stem, std::vector<TStatoStem>& stati,
                const TPunteDiagnosi& diagnosi) {
    for (size_t i = 0; i < stati.size(); ++i) {
        TStatoStem& s = stati[i];
        if (s.backup.empty()) continue;
        // Removes the cut copy so that the original can have its name back.
        if (s.sostituito) platform::Elimina(stem[i]);
        if (Rinomina(s.backup, stem[i])) {
            s.backup.clear();
            s.sostituito = false;
        } else {
            // The backup is then the remaining copy of the original, so it is kept and its path
            // reported.
            Riporta(diagnosi, "punte brevi idx1: RIPRISTINO NECESSARIO da " + s.backup);
        }
    }
}

}  // namespace

bool RegolaPunteBrevi(const std::vector<std::string>& stem, const std::vector<int32_t>& programmi,
                      const std::vector<bool>& attivi, const std::vector<double>& fattori,
                      const TPunteContinua& continua, const TPunteDiagnosi& diagnosi) {
    const size_t n = stem.size();
    if (n <= 2 || programmi.size() != n || attivi.size() != n || fattori.size() != n) return false;
    bool fiati = false;
    for (size_t i = 0; i < n; ++i) fiati = fiati || (attivi[i] && ProgrammaFiato(programmi[i]));
    if (!fiati) return false;

    std::vector<TStatoStem> stati(n);
    // A swap clears fileTagliato, so this deletes only copies that never reached their place.
    auto eliminaTagli = [&] {
        for (const TStatoStem& s : stati) platform::Elimina(s.fileTagliato);
    };
    bool risultato = false;
    try {
        risultato = Esegui(stem, programmi, attivi, fattori, Controllo(continua), diagnosi, stati);
    } catch (const EPunteInterrotte&) {
        // This handler must come before the general one: EPunteInterrotte is also a
        // std::exception, and a cancel would otherwise end as a plain false.
        Ripristina(stem, stati, diagnosi);
        eliminaTagli();
        throw;
    } catch (const std::exception& e) {
        Ripristina(stem, stati, diagnosi);
        Riporta(diagnosi, std::string("punte brevi idx1: controllo non applicato: ") + e.what());
        risultato = false;
    }
    eliminaTagli();
    return risultato;
}
