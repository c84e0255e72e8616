#include "soundfonts/worker_tune.h"

#include <stdexcept>

#include "platform/blocco_avvio.h"
#include "platform/cede_ui.h"
#include "platform/file_binario.h"
#include "platform/file_semplici.h"
#include "platform/tempo.h"
#include "soundfonts/controllo_intonazione.h"
#include "soundfonts/registro_intonazione.h"

std::vector<std::unique_ptr<TWorkerTune>> WorkerTuneAttivi;

TWorkerTune::TWorkerTune(TRenderCanale& renderer, std::string ffmpeg, int32_t registro)
    : renderer_(renderer), ffmpeg_(std::move(ffmpeg)), registro_(registro) {}

namespace {

// The MIDI a render of that command reads, as it is now.
bool LeggiMidiRender(const std::vector<std::string>& argomenti, std::vector<uint8_t>& contenuto) {
    const int32_t midi = PosizioniRender(argomenti).Midi;
    return midi >= 0 && platform::LeggiFileBinario(argomenti[static_cast<size_t>(midi)], contenuto);
}

// Stops the render started beside the check and deletes what it wrote.
void ScartaRenderAnticipato(const TWorkerTune& w) {
    if (!w.RenderAnticipato()) return;
    TRenderCanale& r = w.Renderer();
    r.Processo->Ferma();
    platform::Elimina(r.Stem);
}

}  // namespace

void TWorkerTune::AnticipaRender() {
    TRenderCanale& r = renderer_;
    if (!r.Processo) return;
    try {
        anticipo_.Argomenti = r.Argomenti;
        anticipo_.MidiLetto = LeggiMidiRender(r.Argomenti, anticipo_.Midi);
        anticipo_.Avviato = LanciaProcessoSicuro(*r.Processo, r.Eseguibile, r.Argomenti, r.Opzioni);
    } catch (const std::exception&) {
        anticipo_.Avviato = false;
    }
}

bool TWorkerTune::IngressiInvariati() const {
    if (renderer_.Argomenti != anticipo_.Argomenti) return false;
    std::vector<uint8_t> midi;
    const bool letto = LeggiMidiRender(renderer_.Argomenti, midi);
    return letto == anticipo_.MidiLetto && midi == anticipo_.Midi;
}

void TWorkerTune::Avvia() {
    filo_.Avvia([this] { Esegui(); });
}

void TWorkerTune::Ferma() {
    stato_.Annulla.store(1);
    filo_.Attendi();
}

void TWorkerTune::Esegui() {
    const uint64_t inizio = platform::TickCountMs();
    WorkerTuneCorrente = &stato_;
    CedeUIDisabilitata = true;
    try {
        ControllaIntonazioneRender(renderer_.Eseguibile, renderer_.Argomenti, ffmpeg_, registro_);
    } catch (const std::exception& e) {
        stato_.Log.push_back(std::string(kPrefissoIntonazione) + "controllo non completato: " + e.what());
    } catch (...) {
        stato_.Log.push_back(std::string(kPrefissoIntonazione) + "controllo non completato: errore sconosciuto");
    }
    // Nothing may escape a thread's body; what fails while handing the results over (memory
    // only) leaves them incomplete.
    try {
        if (CacheTuneCanali) correzioni_ = *CacheTuneCanali;
        stato_.Log.push_back(std::string(kPrefissoIntonazione) + "tempo controllo canale parallelo " +
                             std::to_string(platform::TickCountMs() - inizio) + " ms");
    } catch (...) {
    }
    CacheSondeTune.reset();
    CacheTuneCanali.reset();
    WorkerTuneCorrente = nullptr;
    CedeUIDisabilitata = false;
    fatto_.store(1);
}

int32_t IndiceWorkerTune(const TRenderCanale& renderer) {
    for (size_t i = 0; i < WorkerTuneAttivi.size(); ++i)
        if (&WorkerTuneAttivi[i]->Renderer() == &renderer) return static_cast<int32_t>(i);
    return -1;
}

void AvviaIntonazioneParallela(TRenderCanale& renderer, const std::string& ffmpeg, int32_t registro,
                               bool renderAccanto) {
    if (IndiceWorkerTune(renderer) >= 0) throw std::runtime_error("Controllo intonazione gia avviato");
    WorkerTuneAttivi.push_back(std::make_unique<TWorkerTune>(renderer, ffmpeg, registro));
    TWorkerTune& w = *WorkerTuneAttivi.back();
    try {
        if (renderAccanto) w.AnticipaRender();
        w.Avvia();
    } catch (...) {
        ScartaRenderAnticipato(w);
        WorkerTuneAttivi.pop_back();
        throw;
    }
}

void FermaIntonazioneParallela(TRenderCanale& renderer) {
    const int32_t i = IndiceWorkerTune(renderer);
    if (i < 0) return;
    TWorkerTune& w = *WorkerTuneAttivi[static_cast<size_t>(i)];
    w.Ferma();
    ScartaRenderAnticipato(w);
    WorkerTuneAttivi.erase(WorkerTuneAttivi.begin() + i);
}

namespace {

void UniscIRisultati(const TWorkerTune& w) {
    if (TuneLog)
        for (const std::string& riga : w.Log()) TuneLog(riga);
    if (!CacheTuneCanali) CacheTuneCanali.emplace();
    for (const auto& [nome, valore] : w.Correzioni()) (*CacheTuneCanali)[nome] = valore;
    RegistraRenderIntonazione(w.Renderer().Argomenti, w.Registro());
}

bool AvviaDopoControllo(TRenderCanale& r) {
    try {
        // The job polls the process it was given: it is started in place.
        if (!r.Processo) r.Processo = std::make_unique<platform::Processo>();
        if (LanciaProcessoSicuro(*r.Processo, r.Eseguibile, r.Argomenti, r.Opzioni)) return r.Processo->InEsecuzione();
        LogIntonazione("avvio renderer dopo controllo parallelo fallito: " + r.Processo->Errore());
    } catch (const std::exception& e) {
        LogIntonazione(std::string("avvio renderer dopo controllo parallelo fallito: ") + e.what());
    }
    return false;
}

}  // namespace

bool RenderIntonazioneInCorso(TRenderCanale& renderer) {
    const int32_t i = IndiceWorkerTune(renderer);
    if (i < 0) return renderer.Processo != nullptr && renderer.Processo->InEsecuzione();
    TWorkerTune& w = *WorkerTuneAttivi[static_cast<size_t>(i)];
    if (!w.Finito()) {
        if (w.RenderAnticipato()) renderer.Processo->InEsecuzione();  // keeps its pipes drained
        return true;
    }
    w.Attendi();
    const bool annullato = w.Annullato();
    struct TLibera {
        int32_t indice;
        ~TLibera() { WorkerTuneAttivi.erase(WorkerTuneAttivi.begin() + indice); }
    } libera{i};
    if (annullato) {
        ScartaRenderAnticipato(w);
        return false;
    }
    UniscIRisultati(w);
    if (w.RenderAnticipato() && w.IngressiInvariati()) return renderer.Processo->InEsecuzione();
    ScartaRenderAnticipato(w);
    return AvviaDopoControllo(renderer);
}

void FermaTutteIntonazioni() {
    while (!WorkerTuneAttivi.empty()) FermaIntonazioneParallela(WorkerTuneAttivi.front()->Renderer());
}
