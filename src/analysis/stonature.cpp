/*
 * Corrects clashing notes in a copy of a MIDI file, for one channel or for all.
 * CorreggiStonatureMidi loads the bytes, AggiornaAnalisi finds the moves or reuses the cached
 * ones, ApplicaPatch overwrites the note numbers in memory, and the result goes to a temporary
 * file. The cache holds a single file, so alternating between two files analyses them again each
 * time. TCopiaAnalisiStonature saves and restores that cache under the same mutex.
 */
#include "analysis/stonature.h"

#include <atomic>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "analysis/stonature_analisi.h"
#include "midi/nome_temp.h"
#include "midi/passo_midi.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;

// Which file the cached moves belong to.
struct TChiaveStonature {
    std::string Percorso;
    fs::file_time_type Tempo{};
    uintmax_t Dimensione = 0;
    bool operator==(const TChiaveStonature&) const = default;
};

// Everything the module shares between calls. Blocco guards all of it (and every call of
// the log hook); only the switch is read before the lock is taken.
struct TStatoStonature {
    std::atomic<bool> StonatureMidiAttive{true};
    std::mutex Blocco;
    TStonatureLog StonatureLog;
    bool Analizzato = false;
    TChiaveStonature Chiave;
    std::vector<TPatchSt> Patch;
};

TStatoStonature& Stato() {
    static TStatoStonature stato;
    return stato;
}

// Runs with Blocco held, so the hook must not call a function of this module that takes the lock:
// the mutex is not recursive.
void Log(TStatoStonature& stato, const std::string& messaggio) {
    if (stato.StonatureLog) stato.StonatureLog("stonature: " + messaggio);
}

// Analyses the file again unless the moves of this very file are cached. The key is stored
// only once the analysis is complete, so a failed analysis is tried again on the next call.
void AggiornaAnalisi(TStatoStonature& stato, const TChiaveStonature& chiave, std::vector<uint8_t>& file) {
    if (stato.Analizzato && stato.Chiave == chiave) return;
    stato.Analizzato = false;
    stato.Patch.clear();
    Log(stato, "analisi armonica di " + fs::path(chiave.Percorso).filename().string());
    TBranoSt brano;
    std::vector<TPatchSt> patch;
    // When the notes cannot be read the list stays empty and is cached like any other result, so
    // the same file is not parsed again. The moves cover all channels, which lets calls for other
    // channels reuse them.
    if (LeggiNoteStonature(file, brano)) patch = AnalizzaArmonia(brano, [&](const std::string& m) { Log(stato, m); });
    stato.Patch = std::move(patch);
    stato.Chiave = chiave;
    stato.Analizzato = true;
}

size_t ApplicaPatch(const std::vector<TPatchSt>& patch, int32_t canale, std::vector<uint8_t>& file) {
    size_t applicate = 0;
    for (const TPatchSt& p : patch) {
        if (canale >= 0 && p.Canale != canale) continue;
        // Note-on and note-off must get the same new key, or the moved note would not be released.
        // An offset past the end makes at() throw, which the caller turns into false.
        file.at(static_cast<size_t>(p.PosizioneOn)) = p.NuovaNota;
        file.at(static_cast<size_t>(p.PosizioneOff)) = p.NuovaNota;
        ++applicate;
    }
    return applicate;
}

}  // namespace

bool CorreggiStonatureMidi(const std::string& ingresso, int32_t canale, std::string& uscita) {
    uscita.clear();
    TStatoStonature& stato = Stato();
    std::error_code errore;
    // This test stands outside the try block, so it uses the overload of exists that reports
    // through errore instead of throwing.
    if (!stato.StonatureMidiAttive || ingresso.empty() || !fs::exists(ingresso, errore)) return false;
    std::lock_guard<std::mutex> guardia(stato.Blocco);
    // Declared outside the try block so that the handler can delete a file that was begun.
    std::string scritto;
    try {
        std::vector<uint8_t> file;
        if (!platform::LeggiFileBinario(ingresso, file)) return false;
        const TChiaveStonature chiave{ingresso, fs::last_write_time(ingresso), fs::file_size(ingresso)};
        AggiornaAnalisi(stato, chiave, file);
        if (ApplicaPatch(stato.Patch, canale, file) == 0) return false;
        scritto = NomeFileTempUnico("stonature_", ".mid");
        if (!ScriviUscitaPasso(scritto, file)) return false;
        uscita = scritto;
        return true;
    } catch (...) {
        if (!scritto.empty()) fs::remove(scritto, errore);
        uscita.clear();
        return false;
    }
}

void ImpostaStonatureMidiAttive(bool attive) { Stato().StonatureMidiAttive = attive; }

bool StonatureMidiAttive() { return Stato().StonatureMidiAttive; }

void ImpostaStonatureLog(TStonatureLog log) {
    TStatoStonature& stato = Stato();
    std::lock_guard<std::mutex> guardia(stato.Blocco);
    stato.StonatureLog = std::move(log);
}

// Holds the cache fields only; the switch and the log hook are not part of the copy.
struct TCopiaAnalisiStonature::TDati {
    bool Analizzato = false;
    TChiaveStonature Chiave;
    std::vector<TPatchSt> Patch;
};

TCopiaAnalisiStonature::TCopiaAnalisiStonature() : dati_(std::make_unique<TDati>()) {
    TStatoStonature& stato = Stato();
    std::lock_guard<std::mutex> guardia(stato.Blocco);
    *dati_ = {stato.Analizzato, stato.Chiave, stato.Patch};
}

// Defined here, where TDati is complete, because unique_ptr needs the full type to delete it.
TCopiaAnalisiStonature::~TCopiaAnalisiStonature() = default;

void TCopiaAnalisiStonature::Ripristina() const {
    TStatoStonature& stato = Stato();
    std::lock_guard<std::mutex> guardia(stato.Blocco);
    // Copied rather than moved, so Ripristina can be called again with the same effect.
    stato.Analizzato = dati_->Analizzato;
    stato.Chiave = dati_->Chiave;
    stato.Patch = dati_->Patch;
}
