#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "audio/esegui_ffmpeg.h"
#include "audio/stato_mixer.h"
#include "balance/piatti_interno.h"
#include "balance/registro_piatti.h"
#include "midi/nome_temp.h"
#include "platform/file_semplici.h"
#include "platform/pool_processi.h"
#include "platform/tempo.h"

namespace fs = std::filesystem;

namespace {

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
    std::vector<std::string> parametri = r.Parametri;
    parametri[posMidi] = midi;
    parametri[posWav] = wav;
    return parametri;
}

}  // namespace

void VerificaInterruzionePiatti(const TPiattiContinua& continua) {
    if (continua && !continua()) throw std::runtime_error(kInterrottoUtente);
}

void EseguiFFmpegPiatti(const std::string& ffmpeg, const std::string& grafo, const std::string& uscita,
                        const std::vector<std::string>& ingressi, const TPiattiContinua& continua) {
    VerificaInterruzionePiatti(continua);
    std::vector<std::string> argomenti = {"-nostdin", "-nostats", "-v", "error"};
    for (const std::string& i : ingressi) AggiungiIngressoFFmpeg(argomenti, i);
    for (const char* a : {"-filter_complex", grafo.c_str(), "-c:a", "pcm_f32le", "-y"}) argomenti.emplace_back(a);
    argomenti.push_back(FileFFmpeg(uscita));
    TProcessi processo;
    processo.push_back(std::make_unique<platform::Processo>());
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
        throw std::runtime_error("FFmpeg piatti: " + testo.substr(testo.size() > 4096 ? testo.size() - 4096 : 0));
    }
}

// Every class starts in the first turn (one slot each); the results are judged once all have
// ended, so one failed class never cuts the others short.
void RenderClassiPiatti(int32_t classi, bool modoRock, const TPiattiContinua& continua, TRenderClassi& file) {
    const TRenderPiatti& r = RenderPiattiRegistrato();
    const auto midi = std::find(r.Parametri.begin(), r.Parametri.end(), r.MidiCopia);
    const auto opzione = std::find(r.Parametri.begin(), r.Parametri.end(), "-F");
    const size_t posMidi = static_cast<size_t>(midi - r.Parametri.begin());
    const size_t posWav = static_cast<size_t>(opzione - r.Parametri.begin()) + 1;
    const size_t n = static_cast<size_t>(std::max(classi, 0));
    std::vector<platform::Processo> processi(n);
    platform::OpzioniProcesso opzioniRender;
    opzioniRender.catturaUscita = false;
    platform::OpzioniPool opzioni;
    opzioni.slot = n;
    opzioni.limiteMs = kLimiteMs;
    opzioni.attesaFermaMs = kAttesaFermaMs;
    opzioni.pausaMs = 10;
    opzioni.cedeUI = false;  // continua yields to the UI
    opzioni.annullato = [&continua] {
        VerificaInterruzionePiatti(continua);
        return false;
    };
    platform::TPoolProcessi pool(
        n, opzioni,
        [&](size_t k) {
            const std::string classe = std::to_string(k);
            file.Midi.push_back(NomeFileTempUnico("zor_piatti_g" + classe + "_", ".mid"));
            file.Wav.push_back(fs::path(file.Midi.back()).replace_extension(".wav").string());
            FiltraMidiPiatti(r.MidiCopia, file.Midi.back(), static_cast<int32_t>(k), modoRock);
            processi[k].Avvia(r.Eseguibile, ParametriClasse(r, posMidi, posWav, file.Midi.back(), file.Wav.back()),
                              opzioniRender);
            return &processi[k];
        },
        [](size_t, platform::Processo&, platform::EsitoAttesa esito) -> platform::Processo* {
            if (esito == platform::EsitoAttesa::Scaduto) throw std::runtime_error("Timeout render piatti");
            return nullptr;
        });
    pool.Esegui();
    for (size_t k = 0; k < n; ++k) {
        if (!processi[k].Avviato() || processi[k].CodiceUscita() != 0 || !platform::FileEsiste(file.Wav[k])) {
            throw std::runtime_error("Render separato piatti fallito");
        }
    }
}
