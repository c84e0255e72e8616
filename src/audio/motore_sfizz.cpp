/*
 * Turns a MIDI file and an SFZ instrument into a WAV by running the external sfizz_render program.
 * Both render entries check their input files, ask for the cached availability verdict, delete the
 * old WAV, run the program and apply the gain only to a finished file. The availability check also
 * resolves the program's path and stores it, and the runs read it from there, so the check has to
 * come before any launch. The extended entry adds progress, cancel, a time limit and a readable
 * last error; the plain one reports through the log alone.
 */
#include "audio/motore_sfizz.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "services/cartelle.h"
#include "services/percorsi_programmi.h"
#include "platform/file_semplici.h"
#include "platform/cartelle_sistema.h"
#include "platform/processo.h"
#include "platform/tempo.h"

namespace fs = std::filesystem;

namespace {

std::mutex gMutexLog;
// Guards the four variables below. It is not recursive, and both the path lookup and the error
// setter take it, so neither may be called while it is held.
std::mutex gMutexStato;
bool gControllato = false;
bool gDisponibile = false;
std::string gRenderTrovato;
std::string gUltimoErrore;

// A threshold for accepting another chunk, not a hard cap: with 2999 bytes held, a chunk of 4096
// is still appended whole and leaves 7095.
constexpr size_t kMassimoCatturato = 3000;
constexpr int32_t kLimitePredefinitoSecondi = 120;
constexpr uint64_t kLimiteProvaMs = 15000;

// Last error is one text for the whole process, not one per render: a later render overwrites it.
void ImpostaUltimoErrore(const std::string& testo) {
    const std::lock_guard<std::mutex> blocco(gMutexStato);
    gUltimoErrore = testo;
}

std::string RenderTrovato() {
    const std::lock_guard<std::mutex> blocco(gMutexStato);
    return gRenderTrovato;
}

// The answer of the program to "--help": the renderer the system ships exits with 0.
bool Risponde(const std::string& percorso, std::string& motivo) {
    platform::OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;
    platform::OpzioniAttesa attesa;
    attesa.limiteMs = kLimiteProvaMs;
    const platform::RisultatoProgramma r = platform::EseguiProgramma(percorso, {"--help"}, opzioni, attesa);
    if (!r.avviato) {
        motivo = r.errore;
    } else if (r.esito != platform::EsitoAttesa::Finito) {
        motivo = "nessuna risposta entro " + std::to_string(kLimiteProvaMs / 1000) + " s";
    } else if (r.codiceUscita != 0) {
        motivo = "codice di uscita " + std::to_string(r.codiceUscita);
    }
    // True needs all three conditions; the reason is filled in only when one of them fails.
    return r.avviato && r.esito == platform::EsitoAttesa::Finito && r.codiceUscita == 0;
}

// Runs without the state lock, because resolving the path takes it. The path lookup returns an
// empty string on failure, which ends here as a missing file.
bool ControllaDisponibilita() {
    LogSfizz("=== IsSfizzAvailable: inizio controllo ===");
    LogSfizz("ParamStr(0) = \"" + platform::PercorsoEseguibile() + "\"");
    const std::string percorso = RisolviPercorsoSfizzRender();
    LogSfizz("Percorso risolto per sfizz_render: \"" + percorso + "\"");
    if (!platform::FileEsiste(percorso)) {
        LogSfizz("[sfizz] Eseguibile sfizz_render non trovato.");
        LogSfizz("RISULTATO: sfizz_render NON trovato (percorso vuoto o file inesistente).");
        return false;
    }
    std::string motivo;
    if (!Risponde(percorso, motivo)) {
        LogSfizz("[sfizz] sfizz_render non risponde a --help: " + motivo);
        LogSfizz("RISULTATO: sfizz_render NON utilizzabile.");
        return false;
    }
    LogSfizz("[sfizz] Motore HigherQuality sfz disponibile.");
    LogSfizz("RISULTATO: motore sfizz DISPONIBILE. sfizz_render = \"" + percorso + "\"");
    return true;
}

std::vector<std::string> ArgomentiRender(const std::string& sfz, const std::string& midi, const std::string& wav,
                                         int32_t frequenza) {
    return {"--sfz", sfz, "--midi", midi, "--wav", wav, "--samplerate", std::to_string(frequenza), "--use-eot"};
}

void ApplicaGuadagnoRender(const std::string& wav, double guadagno) {
    ApplicaGuadagnoWav(wav, guadagno, RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), 0.0, false);
}

// A timeout sets both flags, a cancel only the first. The exit code says something about the
// render only when neither is set.
struct TCorsaRender {
    bool fermato = false;
    bool scaduto = false;
    int codice = -1;
    std::string uscita;
};

// Runs the renderer to its end, to the cancel or to the time limit, keeping the first
// chunks of its output and showing the seconds elapsed after the status text of the start.
TCorsaRender Corri(const std::vector<std::string>& argomenti, const TEtichettaStato* stato,
                   const std::atomic<bool>* annulla, int32_t limiteSecondi) {
    TCorsaRender corsa;
    platform::OpzioniProcesso opzioni;
    opzioni.suBlocco = [&corsa](platform::Flusso, std::string_view blocco) {
        if (corsa.uscita.size() < kMassimoCatturato) corsa.uscita.append(blocco);
    };
    platform::Processo processo;
    // A failed start leaves as an exception, which the extended render catches and turns into the
    // last error.
    if (!processo.Avvia(RenderTrovato(), argomenti, opzioni)) throw std::runtime_error(processo.Errore());
    const uint64_t inizio = platform::TickCountMs();
    const std::string testoBase = stato != nullptr && stato->Testo ? stato->Testo() : std::string();
    int64_t ultimoSecondo = -1;
    platform::OpzioniAttesa attesa;
    attesa.annulla = annulla;
    // Widened before the multiplication, so a large limit in seconds cannot overflow 32 bits. The
    // default of 120 gives 120001 ms.
    attesa.limiteMs = static_cast<uint64_t>(limiteSecondi) * 1000 + 1;
    attesa.pausaMs = 30;
    attesa.perGiro = [&]() {
        const int64_t secondi = static_cast<int64_t>((platform::TickCountMs() - inizio) / 1000);
        // The wait loop turns far more often than once a second, so the label is rewritten only
        // when the whole second changes: 2950 ms still reads as 2. Starting from -1 lets the first
        // turn show "0s".
        if (secondi == ultimoSecondo || stato == nullptr || !stato->ImpostaTesto) return;
        ultimoSecondo = secondi;
        stato->ImpostaTesto(testoBase + " (" + std::to_string(secondi) + "s)");
    };
    const platform::EsitoAttesa esito = platform::AttendiProcesso(processo, attesa);
    corsa.fermato = esito != platform::EsitoAttesa::Finito;
    corsa.scaduto = esito == platform::EsitoAttesa::Scaduto;
    corsa.codice = processo.CodiceUscita();
    return corsa;
}

}  // namespace

// Callable from several threads: the lock keeps each line whole, and every exception is swallowed
// here.
void LogSfizz(const std::string& Messaggio) {
    try {
        const std::string riga = platform::OraLocale("%Y-%m-%d %H:%M:%S") + " - " + Messaggio + "\n";
        const std::lock_guard<std::mutex> blocco(gMutexLog);
        std::ofstream log(CartellaLogZor() + "sfizz_debug.log", std::ios::binary | std::ios::app);
        log << riga;
    } catch (...) {
        // The debug log never stands in the way of a render.
    }
}

// The verdict is worked out once and kept for the life of the process, a negative one included: a
// renderer installed later is seen only after a restart.
bool IsSfizzAvailable() {
    {
        const std::lock_guard<std::mutex> blocco(gMutexStato);
        if (gControllato) return gDisponibile;
    }
    // Held for the whole check, which may take up to 15 seconds, while the state lock stays free
    // for other readers. A second caller waits here, then finds the verdict in the repeated test
    // below and does not start another probe.
    static std::mutex mutexControllo;
    const std::lock_guard<std::mutex> controllo(mutexControllo);
    {
        const std::lock_guard<std::mutex> blocco(gMutexStato);
        if (gControllato) return gDisponibile;
    }
    const bool disponibile = ControllaDisponibilita();
    const std::lock_guard<std::mutex> blocco(gMutexStato);
    gControllato = true;
    gDisponibile = disponibile;
    return disponibile;
}

// Only a successful lookup is remembered; after a failure the next call searches again.
std::string RisolviPercorsoSfizzRender() {
    const std::string trovato = RenderTrovato();
    if (!trovato.empty()) return trovato;
    // The executable's folder comes first; the current folder is never searched.
    const std::string percorso = RisolviPercorsoEseguibile("", "sfizz_render");
    // A bare or relative name counts as not found, since launching it would depend on the current
    // folder or the search path.
    if (!fs::path(percorso).is_absolute() || !AssicuraEseguibile(percorso)) return "";
    const std::lock_guard<std::mutex> blocco(gMutexStato);
    gRenderTrovato = percorso;
    return percorso;
}

std::string SfizzUltimoErrore() {
    const std::lock_guard<std::mutex> blocco(gMutexStato);
    return gUltimoErrore;
}

// False covers failure, cancel and timeout alike; Scaduto, when given, singles out the timeout. A
// limit of zero or less means the default of 120 seconds.
bool SfizzRenderMidiToWavEx(const std::string& Sfz, const std::string& Midi, const std::string& Wav,
                            int32_t Frequenza, double Guadagno, const TEtichettaStato* Stato,
                            const std::atomic<bool>* Annulla, int32_t LimiteSecondi, bool* Scaduto) {
    ImpostaUltimoErrore("");
    if (Scaduto != nullptr) *Scaduto = false;
    const int32_t limite = LimiteSecondi <= 0 ? kLimitePredefinitoSecondi : LimiteSecondi;
    if (!platform::FileEsiste(Sfz)) {
        ImpostaUltimoErrore("File SFZ non trovato.");
        return false;
    }
    if (!platform::FileEsiste(Midi)) {
        ImpostaUltimoErrore("File MIDI non trovato.");
        return false;
    }
    if (!IsSfizzAvailable()) {
        ImpostaUltimoErrore("sfizz_render non disponibile.");
        return false;
    }
    // A WAV left by an earlier run must not pass for this render's output.
    std::error_code ec;
    // The error_code form does not throw when there is nothing to delete.
    fs::remove(Wav, ec);
    const std::string sfzUsato = PreparaSfzCompatibile(Sfz);
    bool riuscito = false;
    try {
        const TCorsaRender corsa = Corri(ArgomentiRender(sfzUsato, Midi, Wav, Frequenza), Stato, Annulla, limite);
        // Stored whatever the outcome, so after a success or a cancel the last error may hold the
        // renderer's own output. The return value tells the result, not an empty text.
        ImpostaUltimoErrore(corsa.uscita);
        // Tested first because a timeout also counts as stopped. A cancel matches none of the
        // branches and leaves the result false.
        if (corsa.scaduto) {
            if (Scaduto != nullptr) *Scaduto = true;
            LogSfizz("[sfizz] Timeout rendering canale (" + std::to_string(limite) + " s).");
        } else if (!corsa.fermato && corsa.codice != 0) {
            const std::string errore = "Codice di uscita " + std::to_string(corsa.codice) + "\n" + corsa.uscita;
            ImpostaUltimoErrore(errore);
            LogSfizz("[sfizz] sfizz_render exit code: " + std::to_string(corsa.codice) + " - " + errore.substr(0, 1500));
        } else if (!corsa.fermato) {
            // Exit code 0 is not enough: the file must exist, and since the old one was deleted
            // above, its presence points to this run.
            riuscito = platform::FileEsiste(Wav);
            if (!riuscito) {
                const std::string errore =
                    "sfizz_render terminato senza errori ma senza creare il file audio.\n" + corsa.uscita;
                ImpostaUltimoErrore(errore);
                LogSfizz("[sfizz] " + errore);
            }
        }
    } catch (const std::exception& e) {
        ImpostaUltimoErrore(e.what());
        LogSfizz(std::string("[sfizz] Errore: ") + e.what());
        riuscito = false;
    }
    // Placed after the catch so the prepared copy is removed after a failed run too; the caller's
    // own SFZ is never deleted.
    if (sfzUsato != Sfz) fs::remove(sfzUsato, ec);
    if (riuscito) ApplicaGuadagnoRender(Wav, Guadagno);
    return riuscito;
}

// Unlike the extended entry, it passes the SFZ as given, offers no cancel or progress, and leaves
// the last error untouched.
bool SfizzRenderMidiToWav(const std::string& Sfz, const std::string& Midi, const std::string& Wav,
                          int32_t Frequenza, double Guadagno) {
    if (!platform::FileEsiste(Sfz)) {
        LogSfizz("[sfizz] File SFZ non trovato: " + Sfz);
        return false;
    }
    if (!platform::FileEsiste(Midi)) {
        LogSfizz("[sfizz] File MIDI non trovato: " + Midi);
        return false;
    }
    if (!IsSfizzAvailable()) {
        LogSfizz("[sfizz] Motore non disponibile.");
        return false;
    }
    std::error_code ec;
    fs::remove(Wav, ec);
    platform::OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;
    const platform::RisultatoProgramma r =
        platform::EseguiProgramma(RenderTrovato(), ArgomentiRender(Sfz, Midi, Wav, Frequenza), opzioni);
    if (!r.avviato) {
        LogSfizz("[sfizz] Errore esecuzione sfizz_render: " + r.errore);
        return false;
    }
    if (r.codiceUscita != 0) {
        LogSfizz("[sfizz] sfizz_render exit code: " + std::to_string(r.codiceUscita));
        return false;
    }
    if (!platform::FileEsiste(Wav)) return false;
    ApplicaGuadagnoRender(Wav, Guadagno);
    return true;
}
