/*
 * Re-renders registered parts from the song's own MIDI to get comparison WAVs. Each non-empty key
 * is first prepared: its channel is isolated, transposed and put into a copy of the registered
 * command. The jobs that are ready then run in a process pool, which writes a status for each
 * failure without stopping the others. Jobs, WAV paths, gains and statuses share the index of the
 * key. A guard in RenderRiferimentiParti clears up processes and temporary files however the run
 * ends.
 */
#include "balance/riferimenti_parti.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "analysis/isola_canale.h"
#include "audio/trasponi_copia.h"
#include "midi/nome_temp.h"
#include "platform/blocco_avvio.h"
#include "platform/unita.h"
#include "platform/pool_processi.h"
#include "services/ambiente_render.h"

namespace fs = std::filesystem;

namespace {

constexpr uint64_t kLimiteRenderMs = 600000;
constexpr uint64_t kAttesaFermaMs = 3000;

// One reference render.
struct TLavoroRiferimento {
    std::unique_ptr<platform::Processo> Processo;
    std::string Eseguibile;
    std::vector<std::string> Argomenti;
    // Deleted by Chiusura at the end of the run, not when the job's process ends.
    std::string MidiTrasposto;
    // Set as the last step of Prepara; EseguiTutti leaves out any job where it is still false.
    bool Pronto = false;
};

void EliminaFile(const std::string& percorso) {
    if (percorso.empty()) return;
    std::error_code errore;
    fs::remove(percorso, errore);
}

// Stops the process and drops it, and can be repeated on the same job because a null process is
// skipped. The transposed MIDI is left in place.
void Libera(TLavoroRiferimento& lavoro) {
    if (lavoro.Processo) lavoro.Processo->Ferma(kAttesaFermaMs);
    lavoro.Processo.reset();
}

// A job that failed: no process, no WAV, its status.
void Scarta(TLavoroRiferimento& lavoro, std::string& wav, std::string& stato, const std::string& motivo) {
    stato = motivo;
    // The process is stopped before its WAV is deleted, so that it cannot go on writing to the
    // file.
    Libera(lavoro);
    EliminaFile(wav);
    wav.clear();
}

// The status word of a key that cannot be rendered, "" when the job is ready to start.
std::string Prepara(const std::string& chiave, const std::string& midi, int32_t semitoni, TLavoroRiferimento& lavoro,
                    std::string& wav, double& db) {
    const TRenderParte* voce = CercaRenderParte(chiave);
    if (voce == nullptr || !voce->Utilizzabile) return "render_non_registrato";
    // The rest of the preparation works on this copy and no longer depends on the registry's
    // entry.
    const TRenderParte copia = *voce;
    if (!ParteConfrontabile(midi, copia.MidiTemp, copia.Canale, semitoni)) {
        return "arrangiamento_o_preset_non_confrontabile";
    }
    // The guard is set up before the isolation, so the intermediate MIDI goes on each return and
    // on an exception, even when isolation fails after writing it.
    std::string isolato;
    struct Isolato {
        std::string& percorso;
        ~Isolato() { EliminaFile(percorso); }
    } pulizia{isolato};
    if (!IsolaCanaleMidi(midi, copia.Canale, isolato)) return "isolamento_fallito";
    // The name is stored in the job before the file is written, so Chiusura also finds a copy left
    // by a failed transposition.
    lavoro.MidiTrasposto = NomeFileTempUnico("zor_parte_originale_", ".mid");
    if (!TrasponiCopia(isolato, lavoro.MidiTrasposto, copia.Canale, semitoni)) return "trasposizione_non_confrontabile";

    // Assigned after the last failing return, so a non-empty status from here always comes with an
    // empty WAV path.
    wav = NomeFileTempUnico("zor_parte_rif_", ".wav");
    lavoro.Eseguibile = copia.Eseguibile;
    lavoro.Argomenti = copia.Parametri;
    // Only the input and output arguments change; the others stay as registered, which keeps the
    // new render comparable with the part's own.
    lavoro.Argomenti[static_cast<size_t>(copia.PosMidi)] = lavoro.MidiTrasposto;
    lavoro.Argomenti[static_cast<size_t>(copia.PosUscita)] = wav;
    lavoro.Processo = std::make_unique<platform::Processo>();
    db = platform::DbDaGuadagno(copia.Guadagno);
    lavoro.Pronto = true;
    return "";
}

// The process to poll, null when the start failed (the job then has its status).
platform::Processo* Avvia(TLavoroRiferimento& lavoro, std::string& wav, std::string& stato) {
    // The returned pointer is a loan: the job keeps ownership, and Concludi or Libera ends it.
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    opzioni.catturaUscita = false;
    std::string errore;
    // A launch can fail by returning false or by throwing; both ways end in the same status, with
    // the error text appended.
    try {
        if (LanciaProcessoSicuro(*lavoro.Processo, lavoro.Eseguibile, lavoro.Argomenti, opzioni)) {
            return lavoro.Processo.get();
        }
        errore = lavoro.Processo->Errore();
    } catch (const std::exception& e) {
        errore = e.what();
    }
    Scarta(lavoro, wav, stato, "riferimento_non_disponibile: " + errore);
    return nullptr;
}

// The final state of a job whose process has ended or overran its time.
void Concludi(TLavoroRiferimento& lavoro, platform::EsitoAttesa esito, std::string& wav, std::string& stato) {
    std::error_code errore;
    // The timeout is tested first because a process that overran has no exit code worth reading.
    // After a normal end both an exit code of 0 and an existing WAV are required.
    if (esito == platform::EsitoAttesa::Scaduto) {
        Scarta(lavoro, wav, stato, "timeout_riferimento");
    } else if (lavoro.Processo->CodiceUscita() != 0 || !fs::exists(wav, errore)) {
        Scarta(lavoro, wav, stato, "render_riferimento_fallito");
    } else {
        // On success only the process object goes: the WAV stays for the caller and the status
        // stays empty.
        lavoro.Processo.reset();
    }
}

bool Prosegue(const TContinuaParte& continua) { return !continua || continua(); }

// Returns false only when continua asks to stop. A key that fails gets its status and the loop
// goes on; an empty key keeps the empty path, 0 dB and empty status it was given at the start.
bool PreparaTutti(const std::vector<std::string>& chiavi, const std::string& midi,
                  const std::vector<int32_t>& trasposizioni, const TContinuaParte& continua,
                  std::vector<TLavoroRiferimento>& lavori, TRiferimentiParti& esiti) {
    TStringheParti& wav = esiti.Wav;
    TValoriParti& db = esiti.Db;
    TStringheParti& stati = esiti.Stati;
    for (size_t i = 0; i < chiavi.size(); ++i) {
        if (!Prosegue(continua)) return false;
        if (chiavi[i].empty()) continue;
        try {
            stati[i] = Prepara(chiavi[i], midi, trasposizioni[i], lavori[i], wav[i], db[i]);
        } catch (const std::exception& e) {
            // The exception may come at any step, so the job is kept out of the pool before its
            // process and WAV are dropped.
            lavori[i].Pronto = false;
            Scarta(lavori[i], wav[i], stati[i], std::string("riferimento_non_disponibile: ") + e.what());
        }
    }
    return true;
}

// Only the prepared jobs go to the pool; continua, which yields to the UI, is its cancel.
bool EseguiTutti(const TContinuaParte& continua, size_t limite, std::vector<TLavoroRiferimento>& lavori,
                 TStringheParti& wav, TStringheParti& stati) {
    // Maps the pool's index k to the key's index i: with keys 0 and 2 ready, k = 1 stands for key
    // 2.
    std::vector<size_t> pronti;
    for (size_t i = 0; i < lavori.size(); ++i) {
        if (lavori[i].Pronto) pronti.push_back(i);
    }
    platform::OpzioniPool opzioni;
    opzioni.slot = limite;
    opzioni.limiteMs = kLimiteRenderMs;
    opzioni.attesaFermaMs = kAttesaFermaMs;
    opzioni.cedeUI = false;
    opzioni.annullato = [&continua] { return !Prosegue(continua); };
    platform::TPoolProcessi pool(
        pronti.size(), opzioni,
        [&](size_t k) {
            const size_t i = pronti[k];
            return Avvia(lavori[i], wav[i], stati[i]);
        },
        [&](size_t k, platform::Processo&, platform::EsitoAttesa esito) -> platform::Processo* {
            const size_t i = pronti[k];
            Concludi(lavori[i], esito, wav[i], stati[i]);
            return nullptr;
        });
    return pool.Esegui();
}

}  // namespace

bool RenderRiferimentiParti(const std::vector<std::string>& chiavi, const std::string& midi,
                            const std::vector<int32_t>& trasposizioni, int32_t massimoProcessi,
                            const TContinuaParte& continua, TRiferimentiParti& esiti) {
    TStringheParti& wav = esiti.Wav;
    TStringheParti& stati = esiti.Stati;
    const size_t n = chiavi.size();
    wav.assign(n, "");
    esiti.Db.assign(n, 0.0);
    stati.assign(n, "");
    // The lists already have n entries here, so the caller can read a status for each key even
    // when the arguments are refused.
    if (trasposizioni.size() != n) {
        stati.assign(n, "parametri_non_validi");
        return false;
    }
    if (n == 0) return true;
    // At least one slot and no more than there are keys: 0 becomes 1, and 8 with 3 keys becomes 3.
    // The 64-bit type lets the signed limit and the unsigned count be compared without wrapping.
    const size_t limite = static_cast<size_t>(std::max<int64_t>(1, std::min<int64_t>(massimoProcessi, n)));

    std::vector<TLavoroRiferimento> lavori(n);
    bool riuscito = false;
    // Every job is stopped and its files removed on every way out, exceptions included.
    struct Chiusura {
        std::vector<TLavoroRiferimento>& lavori;
        const std::vector<std::string>& chiavi;
        TStringheParti& wav;
        TStringheParti& stati;
        const bool& riuscito;
        // Runs before lavori is destroyed, because the guard is declared after it. It reads
        // riuscito by reference, so it sees the final result, or still false when an exception
        // left the assignment undone. In that case finished WAVs are deleted too and earlier
        // statuses are overwritten.
        ~Chiusura() {
            for (size_t i = 0; i < lavori.size(); ++i) {
                Libera(lavori[i]);
                EliminaFile(lavori[i].MidiTrasposto);
                if (riuscito) continue;
                EliminaFile(wav[i]);
                wav[i].clear();
                if (!chiavi[i].empty()) stati[i] = "annullato";
            }
        }
    } chiusura{lavori, chiavi, wav, stati, riuscito};
    riuscito = PreparaTutti(chiavi, midi, trasposizioni, continua, lavori, esiti) &&
               EseguiTutti(continua, limite, lavori, wav, stati);
    return riuscito;
}
