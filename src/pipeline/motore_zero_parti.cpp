#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "analysis/isola_canale.h"
#include "analysis/stonature.h"
#include "midi/traccia_midi.h"
#include "services/log_diagnosi.h"
#include "platform/file_binario.h"
#include "midi/evento_midi.h"
#include "pipeline/motore_zero_interno.h"
#include "pipeline/limiti_render.h"
#include "balance/piatti_contestuali.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "platform/coda_processori_liberi.h"
#include "platform/file_semplici.h"
#include "platform/md5.h"
#include "platform/pool_processi.h"
#include "soundfonts/decodifiche_insieme.h"
#include "balance/misura_loudness_stem.h"
#include "soundfonts/intonazione_insieme.h"
#include "soundfonts/registro_intonazione.h"
#include "services/ambiente_render.h"

namespace motore_zero {

namespace {

namespace fs = std::filesystem;

bool IniziaCon(const std::string& testo, const std::string& inizio) { return testo.rfind(inizio, 0) == 0; }

std::string NomeFile(const std::string& percorso) { return fs::path(percorso).filename().string(); }

void Isola(TCorsa& corsa, std::vector<TJob>& job, const std::string& sorgente, int32_t canale,
           const std::string& prefisso) {
    std::string isolato;
    if (!IsolaCanaleMidi(sorgente, canale, isolato)) {
        platform::Elimina(isolato);
        throw std::runtime_error("Isolamento audio fallito");
    }
    TJob j;
    j.MidiJob = isolato;
    j.WavJob = corsa.Cartella + prefisso + std::to_string(canale + 1) + ".wav";
    j.CanaleJob = canale;
    corsa.Pulizia.push_back(j.MidiJob);
    corsa.Pulizia.push_back(j.WavJob);
    job.push_back(std::move(j));
}

// The whole-song parameters with this part's WAV and MIDI, one synthesis core each.
std::vector<std::string> ParametriJob(const TCorsa& corsa, const TJob& j) {
    std::vector<std::string> p = corsa.Processo.Parametri;
    p[static_cast<size_t>(IndiceUscita(p)) + 1] = j.WavJob;
    p.back() = j.MidiJob;
    p.insert(p.end() - 2, {"-o", "synth.cpu-cores=1"});
    return p;
}

void LanciaJob(const TCorsa& corsa, TJob& j) {
    j.Parametri = ParametriJob(corsa, j);
    j.ProcessoJob = std::make_unique<platform::Processo>();
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    opzioni.catturaUscita = false;
    if (!j.ProcessoJob->Avvia(corsa.Processo.Eseguibile, j.Parametri, opzioni)) {
        throw std::runtime_error(j.ProcessoJob->Errore());
    }
}

std::string StemJob(const TCorsa& corsa, const TJob& j) {
    return corsa.Cartella + "audio_ch" + std::to_string(j.CanaleJob + 1) + ".wav";
}

bool ParteBatteria(const TJob& j) {
    return j.CanaleJob == kCanaleBatteria && j.WavJob.find("main_ch10.wav") != std::string::npos;
}

// The cymbal control renders the drum part again from the registry, split by class. The class
// renders need only this part's MIDI and command: they run beside the parts still rendering.
void RegistraBatteria(const TCorsa& corsa, TJob& j) {
    RegistraRenderPiatti(corsa.Processo.Eseguibile, j.Parametri, j.MidiJob, StemJob(corsa, j));
    j.BatteriaRegistrata = true;
    if (!corsa.MidiBrano.empty()) AnticipaRenderClassiPiatti(corsa.MidiBrano);
}

// A part started beside the check is registered now, when the check is over. With processors
// to spare (classiSubito) the drum part is registered as it starts, so that its class renders
// run beside it instead of after it.
platform::Processo* AvviaJob(const TCorsa& corsa, TJob& j, bool classiSubito) {
    if (!j.ProcessoJob) LanciaJob(corsa, j);
    // The part plays what the whole-song render was checked and corrected for.
    CopiaRegistroIntonazione(corsa.Processo.Parametri, j.Parametri,
                             IniziaCon(NomeFile(j.WavJob), "shadow_ch") ? corsa.MidiOmbra : std::string());
    if (classiSubito && ParteBatteria(j)) RegistraBatteria(corsa, j);
    return j.ProcessoJob.get();
}

// The part recovery and the cymbal control render these parts again from the registries.
void RegistraJob(const TCorsa& corsa, TJob& j) {
    if (ParteBatteria(j)) {
        if (!j.BatteriaRegistrata) RegistraBatteria(corsa, j);
    } else if (j.CanaleJob != kCanaleBatteria && IniziaCon(NomeFile(j.WavJob), "main_ch")) {
        RegistraRenderParte(corsa.Processo.Eseguibile, j.Parametri, j.MidiJob, StemJob(corsa, j), j.CanaleJob, 1.0,
                            true);
    }
}

// A job that ended well is registered; one that failed or hung throws.
void ControllaJob(const TCorsa& corsa, TJob& j, platform::EsitoAttesa esito) {
    if (esito == platform::EsitoAttesa::Scaduto) throw std::runtime_error("Timeout rendering canale audio");
    if ((j.ProcessoJob->CodiceUscita() != 0 && !j.AllaDurata) || !platform::Esiste(j.WavJob)) {
        throw ERenderNonRiuscito(ERenderNonRiuscito::TCausa::Programma, corsa.Processo.Eseguibile,
                                 j.ProcessoJob->CodiceUscita(), "Rendering canale audio fallito");
    }
    RegistraJob(corsa, j);
    j.ProcessoJob.reset();
}

// A part whose WAV has grown past the song is stopped there and its WAV closed at the song's
// length: what it holds is the part.
bool ParteInCorso(const TCorsa& corsa, TJob& j, platform::Processo& processo) {
    if (!processo.InEsecuzione()) return false;
    const uint64_t limite = corsa.Processo.ByteParte;
    std::error_code ec;
    if (limite == 0 || std::filesystem::file_size(j.WavJob, ec) <= limite || ec) return true;
    processo.Ferma(kAttesaFermaMs);
    j.AllaDurata = ChiudiWavInterrotto(j.WavJob, limite);
    LogDiagnosi("motore 0: parte " + NomeFile(j.WavJob) + " fermata alla durata del brano" +
                (j.AllaDurata ? "" : ", WAV non chiudibile"));
    return false;
}

// Every part has a slot of its own: the run then ends with its slowest part, and processors
// are left for work beside the renders.
bool SlotPerOgniParte(size_t parti, int32_t maxParalleli) {
    return parti <= static_cast<size_t>(std::max(maxParalleli, 1));
}

// A main part of a channel without a shadow becomes its stem as it is, under the stem's name.
bool DiventaStem(const std::vector<TJob>& job, const TJob& j) {
    if (!IniziaCon(NomeFile(j.WavJob), "main_ch")) return false;
    return std::none_of(job.begin(), job.end(), [&](const TJob& altro) {
        return altro.CanaleJob == j.CanaleJob && IniziaCon(NomeFile(altro.WavJob), "shadow_ch");
    });
}

// The run's pump yields to the UI; a cancel seen before the starts or after the pump throws.
// On the processors that no render takes, the ensemble diagnosis decodes the parts first,
// since it comes first after the renders, then the balancing measures the parts that become
// stems as they are; the measures still waiting when the last part ends start then.
void EseguiJob(TCorsa& corsa, std::vector<TJob>& job, int32_t maxParalleli) {
    const size_t slot = std::min(job.size(), static_cast<size_t>(std::max(maxParalleli, 1)));
    const bool classiSubito = SlotPerOgniParte(job.size(), maxParalleli);
    platform::TCodaProcessoriLiberi decodifiche(maxParalleli, slot, job.size());
    platform::TCodaProcessoriLiberi misure(maxParalleli, slot, job.size());
    const auto inCorso = [] { return MisureLoudnessAnticipateInCorso() + DecodificheAnticipateInCorso(); };
    platform::OpzioniPool opzioni = OpzioniPoolCorsa(corsa, slot);
    opzioni.inCorso = [&](size_t k, platform::Processo& processo) { return ParteInCorso(corsa, job[k], processo); };
    platform::TPoolProcessi pool(
        job.size(), std::move(opzioni), [&](size_t k) { return AvviaJob(corsa, job[k], classiSubito); },
        [&](size_t k, platform::Processo&, platform::EsitoAttesa esito) -> platform::Processo* {
            ControllaJob(corsa, job[k], esito);
            for (const std::string& wav : decodifiche.RenderFinito(job[k].WavJob, inCorso()))
                AnticipaDecodificaInsieme(wav, corsa.FFmpeg);
            const std::string stem = DiventaStem(job, job[k]) ? job[k].WavJob : "";
            for (const std::string& wav : misure.RenderFinito(stem, inCorso())) AnticipaMisuraLoudness(wav);
            return nullptr;
        });
    pool.Esegui();
    // Those no processor was free for start now, beside the ensemble diagnosis that follows.
    for (const std::string& wav : misure.Rimaste()) AnticipaMisuraLoudness(wav);
}

// Whatever happened, no part render outlives the run.
void FermaJob(std::vector<TJob>& job) {
    for (TJob& j : job) {
        if (j.ProcessoJob != nullptr) j.ProcessoJob->Ferma(kAttesaFermaMs);
        j.ProcessoJob.reset();
    }
}

// Every isolation first, so that the renders then fill the parallel slots back to back.
std::vector<TJob> IsolaParti(TCorsa& corsa, const TCanaliPresenti& principale, const TCanaliPresenti& ombra) {
    std::vector<TJob> job;
    for (int32_t c = 0; c < 16; ++c) {
        ControllaAnnullo(corsa);
        if (principale[static_cast<size_t>(c)]) Isola(corsa, job, corsa.Processo.Parametri.back(), c, "main_ch");
        if (ombra[static_cast<size_t>(c)]) Isola(corsa, job, corsa.MidiOmbra, c, "shadow_ch");
    }
    return job;
}

bool HaOmbra(const TCorsa& corsa) { return !corsa.MidiOmbra.empty() && platform::Esiste(corsa.MidiOmbra); }

// The digests of the song and of its shadows, or nothing when one cannot be read: what tells
// whether the check changed them, without holding a copy of a song that may be large.
std::vector<std::string> ImprontaBrano(const TCorsa& corsa) {
    std::vector<std::string> impronte{platform::Md5DiFile(corsa.Processo.Parametri.back())};
    if (HaOmbra(corsa)) impronte.push_back(platform::Md5DiFile(corsa.MidiOmbra));
    for (const std::string& i : impronte)
        if (i.empty()) return {};
    return impronte;
}

// How many parts render beside the check: half the slots, the check's probes taking the
// other half, when every part has a slot of its own; none when there are more parts than
// slots, since the processors are then the limit and parts started early only slow the
// check down.
size_t QuanteAccanto(size_t parti, int32_t maxParalleli) {
    return SlotPerOgniParte(parti, maxParalleli) ? static_cast<size_t>(std::max(maxParalleli / 2, 1)) : 0;
}

// The parts isolated from the song as it stands and the first ones started; none when any
// step fails, and they then start after the check as usual.
std::vector<TJob> AvviaPartiAnticipate(TCorsa& corsa, int32_t maxParalleli, std::vector<std::string>& righe) {
    std::vector<TJob> job;
    try {
        const TTrattieniLog trattieni(righe);
        job = IsolaParti(corsa, CanaliConNote(corsa.Processo.Parametri.back()), CanaliOmbra(corsa));
        const size_t quanti = std::min(QuanteAccanto(job.size(), maxParalleli), job.size());
        for (size_t k = 0; k < quanti; ++k) LanciaJob(corsa, job[k]);
    } catch (const std::exception&) {
        job.clear();
    }
    return job;
}

// The ensemble diagnosis over the parts beside what follows; here, at once, when no thread can
// be had.
std::unique_ptr<TIntonazioneInsiemeAccanto> AvviaInsiemeParti(const TCorsa& corsa, const std::vector<std::string>& wav) {
    try {
        return std::make_unique<TIntonazioneInsiemeAccanto>(wav, corsa.FFmpeg, corsa.RapportoIntonazione);
    } catch (const std::system_error&) {
        AnalizzaIntonazioneInsieme(wav, corsa.FFmpeg, corsa.RapportoIntonazione);
        return nullptr;
    }
}

}  // namespace

TCanaliPresenti CanaliConNote(const std::string& midi) {
    uint16_t divisione = 0;
    TArrayEventi eventi;
    if (!LeggiTutteTracceMidi(midi, divisione, eventi)) {
        throw std::runtime_error("MIDI non leggibile per bilanciamento audio");
    }
    TCanaliPresenti presenti{};
    for (const TEventoMidi& e : eventi) {
        if (e.ENotaOn()) presenti[e.Canale] = true;
    }
    return presenti;
}

TCanaliPresenti CanaliOmbra(const TCorsa& corsa) { return HaOmbra(corsa) ? CanaliConNote(corsa.MidiOmbra) : TCanaliPresenti{}; }

std::vector<TJob> PartiAccantoAlControllo(TCorsa& corsa, const std::function<void()>& controllo,
                                          int32_t maxParalleli) {
    const size_t pulizia = corsa.Pulizia.size();
    const std::vector<std::string> prima = ImprontaBrano(corsa);
    const TCopiaAnalisiStonature analisi;
    std::vector<std::string> righe;
    std::vector<TJob> job;
    if (!prima.empty()) job = AvviaPartiAnticipate(corsa, maxParalleli, righe);
    controllo();
    if (!job.empty() && ImprontaBrano(corsa) == prima) {
        for (const std::string& riga : righe) LogDiagnosi(riga);
        return job;
    }
    // The isolations after the check analyse and log the song as if these had never run.
    analisi.Ripristina();
    job.clear();  // stops the renders before their files go
    for (size_t i = pulizia; i < corsa.Pulizia.size(); ++i) platform::Elimina(corsa.Pulizia[i]);
    corsa.Pulizia.resize(pulizia);
    return {};
}

std::unique_ptr<TIntonazioneInsiemeAccanto> RenderParti(TCorsa& corsa, const TCanaliPresenti& principale,
                                                        const TCanaliPresenti& ombra, int32_t maxParalleli,
                                                        std::vector<TJob> avviati) {
    std::vector<TJob> job = avviati.empty() ? IsolaParti(corsa, principale, ombra) : std::move(avviati);
    const TFineDecodificheAnticipate decodifiche;
    std::unique_ptr<TIntonazioneInsiemeAccanto> insieme;
    try {
        EseguiJob(corsa, job, maxParalleli);
        std::vector<std::string> wav;
        for (const TJob& j : job) wav.push_back(j.WavJob);
        insieme = AvviaInsiemeParti(corsa, wav);
        ControllaAnnullo(corsa);
    } catch (...) {
        FermaJob(job);
        throw;
    }
    FermaJob(job);
    return insieme;
}

void ConcludiInsiemeParti(const TCorsa& corsa, std::unique_ptr<TIntonazioneInsiemeAccanto>& insieme) {
    if (!insieme) return;
    const std::string errore = insieme->Concludi(corsa.Annullato && corsa.Annullato());
    insieme.reset();
    if (!errore.empty()) throw std::runtime_error(errore);
    ControllaAnnullo(corsa);
}

}  // namespace motore_zero
