#include "midi/contesto_bend.h"

#include <filesystem>
#include <mutex>
#include <system_error>
#include <vector>

#include "midi/chunk_midi.h"
#include "midi/traccia_midi.h"
#include "platform/file_binario.h"

namespace {

namespace fs = std::filesystem;

struct TStatoContesto {
    std::mutex Caricamento;  // one load at a time
    std::mutex Guardia;      // guards the fields below
    std::shared_ptr<const TArrayEventi> Eventi = std::make_shared<const TArrayEventi>();
    std::string File;
    fs::file_time_type Eta{};
};

TStatoContesto& Stato() {
    static TStatoContesto stato;
    return stato;
}

void Pubblica(std::shared_ptr<const TArrayEventi> eventi, std::string file, fs::file_time_type eta) {
    TStatoContesto& stato = Stato();
    const std::lock_guard blocco(stato.Guardia);
    stato.Eventi = std::move(eventi);
    stato.File = std::move(file);
    stato.Eta = eta;
}

// A short or foreign header gives no events; a short chunk header or a track the reader
// rejects ends the list with the tracks before it.
TArrayEventi LeggiEventiFile(const std::string& nome) {
    TArrayEventi eventi;
    std::vector<uint8_t> file;
    if (!platform::LeggiFileBinario(nome, file) || !HaIntestazioneMidi(file)) return eventi;
    std::vector<TChunkTraccia> chunk;
    ElencaChunkDichiarati(file, chunk);
    for (const TChunkTraccia& c : chunk) {
        TArrayEventi traccia;
        if (!LeggiTraccia(c.Corpo, traccia)) break;
        eventi.insert(eventi.end(), std::make_move_iterator(traccia.begin()), std::make_move_iterator(traccia.end()));
    }
    // Kept for the whole run for its notes alone.
    SvuotaTestiMeta(eventi);
    return eventi;
}

}  // namespace

void ImpostaContestoBend(const std::string& nomeFile) {
    TStatoContesto& stato = Stato();
    const std::lock_guard carica(stato.Caricamento);
    std::error_code errore;
    if (nomeFile.empty() || !fs::is_regular_file(nomeFile, errore)) {
        Pubblica(std::make_shared<const TArrayEventi>(), {}, {});
        return;
    }
    const std::string espanso = fs::absolute(nomeFile, errore).lexically_normal().string();
    const fs::file_time_type eta = fs::last_write_time(nomeFile, errore);
    {
        const std::lock_guard blocco(stato.Guardia);
        if (espanso == stato.File && eta == stato.Eta) return;
    }
    // The name and age are kept even when the file cannot be read, so that the same
    // unchanged file is not tried again.
    std::shared_ptr<const TArrayEventi> eventi;
    try {
        eventi = std::make_shared<const TArrayEventi>(LeggiEventiFile(nomeFile));
    } catch (const std::exception&) {
        eventi = std::make_shared<const TArrayEventi>();
    }
    Pubblica(std::move(eventi), espanso, eta);
}

std::shared_ptr<const TArrayEventi> ContestoBend() {
    TStatoContesto& stato = Stato();
    const std::lock_guard blocco(stato.Guardia);
    return stato.Eventi;
}
