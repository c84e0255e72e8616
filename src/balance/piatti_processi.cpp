/*
 * Runs the external processes of the cymbal control: the renders of the single classes and the
 * ffmpeg mixes. Class renders can be started ahead and are then held in Anticipate;
 * RenderClassiPiatti takes them over when they match the request, and otherwise stops them and
 * runs its own through a process pool. Both paths build the command by replacing two parameters of
 * the registered one and end in the same verdict on exit codes and files. Cancel, timeout and
 * failure all leave as exceptions.
 */
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "audio/esegui_ffmpeg.h"
#include "audio/stato_mixer.h"
#include "balance/piatti_interno.h"
#include "balance/registro_piatti.h"
#include "balance/regole_volume.h"
#include "midi/nome_temp.h"
#include "platform/file_semplici.h"
#include "platform/pool_processi.h"
#include "platform/tempo.h"
#include "services/ambiente_render.h"

namespace fs = std::filesystem;

namespace {

// Ten minutes, applied to one ffmpeg mix and to the class renders.
constexpr uint64_t kLimiteMs = 600000;
constexpr uint64_t kAttesaFermaMs = 3000;

void Dormi(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

using TProcessi = std::vector<std::unique_ptr<platform::Processo>>;

// Stops what still runs however the wait ends.
struct TFermaRender {
    TProcessi& Processi;
    ~TFermaRender() {
        for (auto& p : Processi) {
            if (p) p->Ferma(kAttesaFermaMs);
        }
    }
};

// The registered command with the class MIDI and WAV in place of the copy and of the output.
std::vector<std::string> ParametriClasse(const TRenderPiatti& r, size_t posMidi, size_t posWav, const std::string& midi,
                                         const std::string& wav) {
    // Works on a copy, so the registered command stays as it was for the next class. Both
    // positions must lie inside the list.
    std::vector<std::string> parametri = r.Parametri;
    parametri[posMidi] = midi;
    parametri[posWav] = wav;
    return parametri;
}

// The class renders started ahead, beside the channel renders, and the registration and mode
// they were started for. GUI thread only, as the registration.
struct TClassiAnticipate {
    std::string MidiCopia;  // "" when none runs
    bool Rock = false;
    uint64_t InizioMs = 0;
    std::vector<std::unique_ptr<platform::Processo>> Processi;
    TRenderClassi File;
};

// An empty MidiCopia means there is nothing to take over, although Processi may still hold ended
// processes. While File has names in it, the files are this object's to delete.
TClassiAnticipate Anticipate;

struct TPosizioniComando {
    size_t Midi;
    size_t Wav;
};

// Needs a command that ComandoPiattiUtilizzabile accepts: a missing item would give a position
// past the end. For the parameters "-F", "out.wav", "copy.mid" it returns Midi 2 and Wav 1, the
// output being the item right after the option.
TPosizioniComando PosizioniComando(const TRenderPiatti& r) {
    const auto midi = std::find(r.Parametri.begin(), r.Parametri.end(), r.MidiCopia);
    const auto opzione = std::find(r.Parametri.begin(), r.Parametri.end(), "-F");
    return {static_cast<size_t>(midi - r.Parametri.begin()), static_cast<size_t>(opzione - r.Parametri.begin()) + 1};
}

// Names the class's MIDI and WAV in file and writes the MIDI.
void PreparaClasse(const TRenderPiatti& r, size_t k, bool modoRock, TRenderClassi& file) {
    const std::string classe = std::to_string(k);
    // Both names are recorded before the MIDI is written, so if the filter throws, whoever owns
    // file still knows what to delete.
    file.Midi.push_back(NomeFileTempUnico("zor_piatti_g" + classe + "_", ".mid"));
    file.Wav.push_back(fs::path(file.Midi.back()).replace_extension(".wav").string());
    FiltraMidiPiatti(r.MidiCopia, file.Midi.back(), static_cast<int32_t>(k), modoRock);
}

platform::OpzioniProcesso OpzioniRenderClasse() {
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    opzioni.catturaUscita = false;
    return opzioni;
}

// Call it only once every process has ended. Entry k of processi must belong to entry k of
// file.Wav. An exit code of 0 is not enough: the WAV must exist too.
void VerificaRenderClassi(const std::vector<const platform::Processo*>& processi, const TRenderClassi& file) {
    for (size_t k = 0; k < processi.size(); ++k) {
        if (!processi[k]->Avviato() || processi[k]->CodiceUscita() != 0 || !platform::FileEsiste(file.Wav[k])) {
            throw std::runtime_error("Render separato piatti fallito");
        }
    }
}

// Waits for the renders started ahead under the same limit as the pool's, then hands their
// files to the caller.
void AttendiClassiAnticipate(const TPiattiContinua& continua, TRenderClassi& file) {
    for (;;) {
        VerificaInterruzionePiatti(continua);
        // A process that never started counts as ended here, so the loop cannot wait on it; the
        // verdict below reports it as a failed render.
        const bool inCorso = std::any_of(Anticipate.Processi.begin(), Anticipate.Processi.end(),
                                         [](const auto& p) { return p->Avviato() && p->InEsecuzione(); });
        if (!inCorso) break;
        // The time runs from the start of the renders, not from the start of this wait. After a
        // throw in this loop the files still belong to Anticipate, and FermaClassiAnticipate
        // deletes them.
        if (platform::TickCountMs() - Anticipate.InizioMs > kLimiteMs) throw std::runtime_error("Timeout render piatti");
        Dormi(10);
    }
    // The files are the caller's now; the ended processes stay for the verdict until the
    // registration is cleared.
    file = std::move(Anticipate.File);
    // A moved-from vector has no guaranteed content. The explicit reset ensures that a later
    // FermaClassiAnticipate does not delete files the caller now owns.
    Anticipate.File = TRenderClassi{};
    Anticipate.MidiCopia.clear();
    std::vector<const platform::Processo*> processi;
    for (const auto& p : Anticipate.Processi) processi.push_back(p.get());
    VerificaRenderClassi(processi, file);
}

}  // namespace

// Processes are stopped before their files are removed, so that none is still writing to them.
// Removal reports through an error code and so does not throw for a file that was never created.
// With nothing started it only resets the state, so it can be called at any point.
void FermaClassiAnticipate() {
    for (auto& p : Anticipate.Processi) {
        if (p->Avviato()) p->Ferma(kAttesaFermaMs);
    }
    std::error_code errore;
    for (const auto* lista : {&Anticipate.File.Midi, &Anticipate.File.Wav}) {
        for (const std::string& f : *lista) fs::remove(f, errore);
    }
    Anticipate = TClassiAnticipate{};
}

void AnticipaRenderClassiPiatti(const std::string& midiBrano) {
    // Earlier renders go first, so each early return below leaves nothing running for an old
    // registration.
    FermaClassiAnticipate();
    const TRenderPiatti& r = RenderPiattiRegistrato();
    if (!RegolaVolumeAttiva('Y') || !ComandoPiattiUtilizzabile(r)) return;
    bool rock = false;
    bool disco = false;
    ModiArrangiamentoPiatti(midiBrano, rock, disco);
    TColpiPiatti colpi;
    if (!LeggiColpiPiatti(r.MidiCopia, rock, colpi) || !AbbastanzaColpiPiatti(colpi, rock)) return;
    const TPosizioniComando pos = PosizioniComando(r);
    Anticipate.MidiCopia = r.MidiCopia;
    Anticipate.Rock = rock;
    Anticipate.InizioMs = platform::TickCountMs();
    try {
        // The count has to agree with the classi later passed to RenderClassiPiatti, 5 in rock
        // mode and 3 otherwise; with another count the renders are discarded and run again.
        for (size_t k = 0; k < (rock ? 5u : 3u); ++k) {
            PreparaClasse(r, k, rock, Anticipate.File);
            Anticipate.Processi.push_back(std::make_unique<platform::Processo>());
            // The result of the start is not looked at here: a process that did not start is found
            // by VerificaRenderClassi when the control takes the renders over.
            Anticipate.Processi.back()->Avvia(
                r.Eseguibile, ParametriClasse(r, pos.Midi, pos.Wav, Anticipate.File.Midi.back(), Anticipate.File.Wav.back()),
                OpzioniRenderClasse());
        }
    } catch (...) {
        // The control renders them itself, and reports what failed.
        FermaClassiAnticipate();
    }
}

void VerificaInterruzionePiatti(const TPiattiContinua& continua) {
    // An empty function means that nobody can cancel, and the work goes on.
    if (continua && !continua()) throw std::runtime_error(kInterrottoUtente);
}

void EseguiFFmpegPiatti(const std::string& ffmpeg, const std::string& grafo, const std::string& uscita,
                        const std::vector<std::string>& ingressi, const TPiattiContinua& continua) {
    VerificaInterruzionePiatti(continua);
    std::vector<std::string> argomenti = {"-nostdin", "-nostats", "-v", "error"};
    for (const std::string& i : ingressi) AggiungiIngressoFFmpeg(argomenti, i);
    // Float samples keep peaks above full scale that an integer format would clip when the classes
    // are summed. With "-y" ffmpeg overwrites an existing output instead of refusing.
    for (const char* a : {"-filter_complex", grafo.c_str(), "-c:a", "pcm_f32le", "-y"}) argomenti.emplace_back(a);
    argomenti.push_back(FileFFmpeg(uscita));
    TProcessi processo;
    processo.push_back(std::make_unique<platform::Processo>());
    // Declared after processo and so destroyed before it: on a cancel or a timeout in the loop,
    // ffmpeg is stopped while its object still exists.
    TFermaRender ferma{processo};
    platform::Processo& p = *processo[0];
    if (!p.Avvia(ffmpeg, argomenti)) throw std::runtime_error("FFmpeg piatti: " + p.Errore());
    const uint64_t inizio = platform::TickCountMs();
    while (p.InEsecuzione()) {
        VerificaInterruzionePiatti(continua);
        if (platform::TickCountMs() - inizio > kLimiteMs) throw std::runtime_error("Timeout somma piatti");
        Dormi(5);
    }
    if (p.CodiceUscita() != 0 || !platform::FileEsiste(uscita)) {
        const std::string& testo = p.Uscita();
        // Only the last 4096 bytes of ffmpeg's output go into the message: of 5000 bytes, the text
        // from position 904 on.
        throw std::runtime_error("FFmpeg piatti: " + testo.substr(testo.size() > 4096 ? testo.size() - 4096 : 0));
    }
}

// Every class starts in the first turn (one slot each); the results are judged once all have
// ended, so one failed class never cuts the others short.
void RenderClassiPiatti(int32_t classi, bool modoRock, const TPiattiContinua& continua, TRenderClassi& file) {
    const TRenderPiatti& r = RenderPiattiRegistrato();
    const size_t n = static_cast<size_t>(std::max(classi, 0));
    // Renders started ahead are usable only if the copy, the mode and the number of classes all
    // agree. The mode matters because it decides whether class 2 contains kick and snare.
    if (!Anticipate.MidiCopia.empty() && Anticipate.MidiCopia == r.MidiCopia && Anticipate.Rock == modoRock &&
        Anticipate.Processi.size() == n) {
        AttendiClassiAnticipate(continua, file);
        return;
    }
    FermaClassiAnticipate();
    const TPosizioniComando pos = PosizioniComando(r);
    // Sized once and never grown, because the pool is given pointers to its elements.
    std::vector<platform::Processo> processi(n);
    platform::OpzioniPool opzioni;
    opzioni.slot = n;
    opzioni.limiteMs = kLimiteMs;
    opzioni.attesaFermaMs = kAttesaFermaMs;
    opzioni.pausaMs = 10;
    opzioni.cedeUI = false;  // continua yields to the UI
    // A cancel leaves as an exception from the check, so this function never returns true.
    opzioni.annullato = [&continua] {
        VerificaInterruzionePiatti(continua);
        return false;
    };
    platform::TPoolProcessi pool(
        n, opzioni,
        [&](size_t k) {
            // PreparaClasse appends its names, so file.Wav[k] matches processi[k] only if the
            // classes are started in increasing order of k.
            PreparaClasse(r, k, modoRock, file);
            processi[k].Avvia(r.Eseguibile, ParametriClasse(r, pos.Midi, pos.Wav, file.Midi.back(), file.Wav.back()),
                              OpzioniRenderClasse());
            return &processi[k];
        },
        [](size_t, platform::Processo&, platform::EsitoAttesa esito) -> platform::Processo* {
            // Only an expired wait throws here; a bad exit code is left to the verdict after the
            // pool has finished.
            if (esito == platform::EsitoAttesa::Scaduto) throw std::runtime_error("Timeout render piatti");
            return nullptr;
        });
    pool.Esegui();
    std::vector<const platform::Processo*> avviati;
    for (const platform::Processo& p : processi) avviati.push_back(&p);
    VerificaRenderClassi(avviati, file);
}
