#include "pipeline/motore_zero_bilanciato.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "services/percorsi_programmi.h"
#include "platform/core_cpu.h"
#include "audio/esegui_ffmpeg.h"
#include "audio/somma_wav.h"
#include "services/log_diagnosi.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/motore_zero_interno.h"
#include "audio/stato_mixer.h"
#include "balance/ingressi_bilanciamento.h"
#include "balance/misura_loudness_stem.h"
#include "balance/ruoli_mappa.h"
#include "midi/nome_temp.h"
#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_semplici.h"
#include "platform/pool_processi.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "platform/blocco_avvio.h"
#include "services/ambiente_render.h"

namespace motore_zero {

int32_t IndiceUscita(const std::vector<std::string>& parametri) {
    for (size_t i = 0; i + 1 < parametri.size(); ++i) {
        if (parametri[i] == "-F") return static_cast<int32_t>(i);
    }
    return -1;
}

void ControllaAnnullo(const TCorsa& corsa) {
    if (corsa.Annullato && corsa.Annullato()) throw EBilanciamentoAnnullato("Bilanciamento audio annullato");
}

platform::OpzioniPool OpzioniPoolCorsa(const TCorsa& corsa, size_t slot) {
    platform::OpzioniPool opzioni;
    opzioni.slot = slot;
    opzioni.limiteMs = LimiteCorsa(corsa);
    opzioni.attesaFermaMs = kAttesaFermaMs;
    opzioni.pausaMs = 10;
    opzioni.cedeUI = false;
    opzioni.annullato = [&corsa] {
        ControllaAnnullo(corsa);
        return false;
    };
    opzioni.perGiro = [&corsa] {
        if (corsa.Pompa) corsa.Pompa();
        ControllaAnnullo(corsa);
    };
    return opzioni;
}

}  // namespace motore_zero

namespace {

namespace fs = std::filesystem;
using namespace motore_zero;

bool Copia(const std::string& da, const std::string& a) {
    std::error_code ec;
    return fs::copy_file(da, a, fs::copy_options::overwrite_existing, ec) && !ec;
}

// The run's own file handed on: a rename on the same file system, a copy across.
bool Sposta(const std::string& da, const std::string& a) {
    std::error_code ec;
    fs::rename(da, a, ec);
    return !ec || Copia(da, a);
}

// The whole-song fallback render: started under the launch lock, waited for here.
void EseguiEAttendi(const TCorsa& corsa, const std::string& eseguibile, const std::vector<std::string>& parametri) {
    ControllaAnnullo(corsa);
    platform::Processo processo;
    platform::OpzioniProcesso opzioni = OpzioniRenderSuFile();
    opzioni.catturaUscita = false;
    if (!LanciaProcessoSicuro(processo, eseguibile, parametri, opzioni)) throw std::runtime_error(processo.Errore());
    const uint64_t avvio = platform::TickCountMs();
    while (processo.InEsecuzione()) {
        if (corsa.Pompa) corsa.Pompa();
        if ((corsa.Annullato && corsa.Annullato()) || platform::TickCountMs() - avvio > LimiteCorsa(corsa)) {
            processo.Ferma();
            ControllaAnnullo(corsa);
            throw std::runtime_error("Timeout bilanciamento audio");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ControllaAnnullo(corsa);
    if (processo.CodiceUscita() != 0) {
        throw ERenderNonRiuscito(ERenderNonRiuscito::TCausa::Programma, eseguibile, processo.CodiceUscita(),
                                 "Rendering bilanciamento audio fallito: " + std::to_string(processo.CodiceUscita()));
    }
}

// One plain sample sum: its inputs and the file it writes.
struct TSomma {
    std::vector<std::string> Ingressi;
    std::string Uscita;
};

// The sum as long as the longest input, in 32-bit float.
std::vector<std::string> ParametriSomma(const TSomma& somma) {
    if (somma.Ingressi.empty()) throw std::runtime_error("Nessun canale audio da mixare");
    std::vector<std::string> p = {"-nostdin", "-loglevel", "error", "-y"};
    for (const std::string& wav : somma.Ingressi) AggiungiIngressoFFmpeg(p, wav);
    if (somma.Ingressi.size() > 1) {
        p.insert(p.end(), {"-filter_complex", "amix=inputs=" + std::to_string(somma.Ingressi.size()) +
                                                  ":normalize=0:duration=longest:dropout_transition=0"});
    }
    p.insert(p.end(), {"-c:a", "pcm_f32le", somma.Uscita});
    return p;
}

// How one sum of SommeInsieme ended.
struct TEsitoSomma {
    platform::Processo Processo;
    platform::EsitoAttesa Esito = platform::EsitoAttesa::Finito;
};

// The first failure in the order of the sums, told as the fallback render tells its own.
void ControllaSomme(const TCorsa& corsa, const std::vector<TSomma>& somme, const std::vector<TEsitoSomma>& esiti) {
    ControllaAnnullo(corsa);
    for (size_t k = 0; k < somme.size(); ++k) {
        if (esiti[k].Esito == platform::EsitoAttesa::Scaduto) throw std::runtime_error("Timeout bilanciamento audio");
        const int codice = esiti[k].Processo.CodiceUscita();
        if (codice != 0)
            throw ERenderNonRiuscito(ERenderNonRiuscito::TCausa::Programma, corsa.FFmpeg, codice,
                                     "Rendering bilanciamento audio fallito: " + std::to_string(codice));
        if (!platform::Esiste(somme[k].Uscita)) throw std::runtime_error("Mix bilanciato mancante");
    }
}

// The sums this process can take (SommaWavFloat), on threads of their own that share the
// processors, while the UI is pumped here; a cancel stops them. The sums it could not take,
// or that failed on the way, are handed back for ffmpeg, whose run then tells any fault.
std::vector<TSomma> SommeInProcesso(const TCorsa& corsa, const std::vector<TSomma>& somme) {
    std::vector<char> fatte(somme.size(), 0);
    std::atomic<bool> ferma{false};
    std::atomic<size_t> prossima{0};
    std::atomic<size_t> finite{0};
    const size_t core = static_cast<size_t>(std::max(NumeroCoreFisici(), 1));
    const size_t quanti = std::min(somme.size(), core);
    const auto lavora = [&] {
        for (size_t k = prossima++; k < somme.size(); k = prossima++) {
            try {
                fatte[k] = SommaWavFloat(somme[k].Ingressi, somme[k].Uscita, &ferma, core / quanti);
            } catch (const std::exception&) {
                // left to ffmpeg
            }
            ++finite;
        }
    };
    {
        std::vector<std::jthread> fili;
        try {
            for (size_t f = 0; f < quanti; ++f) fili.emplace_back(lavora);
        } catch (const std::system_error&) {
            if (fili.empty()) lavora();  // no thread to be had: summed here, the UI waits
        }
        try {
            while (finite < somme.size()) {
                if (corsa.Pompa) corsa.Pompa();
                ControllaAnnullo(corsa);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } catch (...) {
            ferma = true;  // the threads stop at their next block and are joined on the way out
            throw;
        }
    }
    std::vector<TSomma> restanti;
    for (size_t k = 0; k < somme.size(); ++k) {
        if (!fatte[k]) restanti.push_back(somme[k]);
    }
    return restanti;
}

// The ffmpeg sums side by side, at most one per processor, each started under the launch lock
// and watched like the fallback render (the UI pumped, the cancel and the time limit); they
// read finished stems and write files of their own, so running them at once changes nothing
// they write.
void SommeFFmpeg(const TCorsa& corsa, const std::vector<TSomma>& somme) {
    if (somme.empty()) return;
    std::vector<std::vector<std::string>> parametri;
    for (const TSomma& somma : somme) parametri.push_back(ParametriSomma(somma));
    ControllaAnnullo(corsa);
    std::vector<TEsitoSomma> esiti(somme.size());
    const size_t slot = std::min(somme.size(), static_cast<size_t>(std::max(NumeroCoreFisici(), 1)));
    platform::OpzioniProcesso avvio;
    avvio.catturaUscita = false;
    platform::TPoolProcessi pool(
        somme.size(), OpzioniPoolCorsa(corsa, slot),
        [&](size_t k) -> platform::Processo* {
            if (!LanciaProcessoSicuro(esiti[k].Processo, corsa.FFmpeg, parametri[k], avvio)) {
                throw std::runtime_error(esiti[k].Processo.Errore());
            }
            return &esiti[k].Processo;
        },
        [&](size_t k, platform::Processo&, platform::EsitoAttesa esito) -> platform::Processo* {
            esiti[k].Esito = esito;
            return nullptr;
        });
    pool.Esegui();
    ControllaSomme(corsa, somme, esiti);
}

void SommeInsieme(const TCorsa& corsa, const std::vector<TSomma>& somme) {
    SommeFFmpeg(corsa, SommeInProcesso(corsa, somme));
}

struct TStem {
    std::vector<std::string> Tutti;
    std::vector<std::string> SenzaRiferimento;
};

// The stem of one channel is its main render, its shadow render, or the sum of both.
std::string NomeStem(const TCorsa& corsa, const std::string& prefisso, int32_t c) {
    return corsa.Cartella + prefisso + std::to_string(c + 1) + ".wav";
}

// The sums of the channels with both parts, side by side, each into a file of its own, read
// from the parts as rendered, which the ensemble diagnosis may still be reading; each sum is
// measured as soon as it is there, beside that diagnosis.
void SommaParti(TCorsa& corsa, const TCanaliPresenti& principale, const TCanaliPresenti& ombra) {
    std::vector<TSomma> somme;
    for (int32_t c = 0; c < 16; ++c) {
        if (!principale[static_cast<size_t>(c)] || !ombra[static_cast<size_t>(c)]) continue;
        somme.push_back({{NomeStem(corsa, "main_ch", c), NomeStem(corsa, "shadow_ch", c)}, NomeStem(corsa, "mix_ch", c)});
        corsa.Pulizia.push_back(somme.back().Uscita);
    }
    SommeInsieme(corsa, somme);
    for (const TSomma& somma : somme) AnticipaMisuraLoudness(somma.Uscita);
}

// The part, or the parts' sum, that becomes the channel's stem, under the stem's name; an early
// measure of it goes with it.
void RinominaInStem(const std::string& da, const std::string& stem, const char* errore) {
    std::error_code ec;
    RinominaFileMisurato(da, stem, ec);
    if (ec) throw std::runtime_error(errore);
}

TStem PreparaStem(TCorsa& corsa, const TCanaliPresenti& principale, const TCanaliPresenti& ombra,
                  int32_t canaleRiferimento, std::unique_ptr<TIntonazioneInsiemeAccanto>& insieme) {
    SommaParti(corsa, principale, ombra);
    ConcludiInsiemeParti(corsa, insieme);
    TStem s;
    for (int32_t c = 0; c < 16; ++c) {
        ControllaAnnullo(corsa);
        const size_t i = static_cast<size_t>(c);
        if (!principale[i] && !ombra[i]) continue;
        const std::string stem = NomeStem(corsa, "audio_ch", c);
        corsa.Pulizia.push_back(stem);
        if (principale[i] && ombra[i]) {
            RinominaInStem(NomeStem(corsa, "mix_ch", c), stem, "Copia raddoppio fallita");
            platform::Elimina(NomeStem(corsa, "main_ch", c));
        } else if (principale[i]) {
            RinominaInStem(NomeStem(corsa, "main_ch", c), stem, "Preparazione parte audio fallita");
        } else if (!Copia(NomeStem(corsa, "shadow_ch", c), stem)) {
            throw std::runtime_error("Copia ombra fallita");
        }
        if (ombra[i]) platform::Elimina(NomeStem(corsa, "shadow_ch", c));
        s.Tutti.push_back(stem);
        if (c != canaleRiferimento) s.SenzaRiferimento.push_back(stem);
    }
    return s;
}

void Corsa(TCorsa& corsa, const std::string& uscita, int32_t canaleRiferimento, const TAudioZeroBilancia& suStem,
           std::string& wavRiferimento, int32_t maxParalleli, const std::function<void()>& controllo) {
    std::vector<TJob> avviati;
    if (controllo) avviati = PartiAccantoAlControllo(corsa, controllo, maxParalleli);
    const TCanaliPresenti principale = CanaliConNote(corsa.Processo.Parametri.back());
    const TCanaliPresenti ombra = CanaliOmbra(corsa);
    std::unique_ptr<TIntonazioneInsiemeAccanto> insieme =
        RenderParti(corsa, principale, ombra, maxParalleli, std::move(avviati));

    const TStem stem = PreparaStem(corsa, principale, ombra, canaleRiferimento, insieme);
    if (stem.Tutti.empty()) {
        EseguiEAttendi(corsa, corsa.Processo.Eseguibile, corsa.Processo.Parametri);
        return;
    }
    if (suStem) suStem(stem.Tutti);
    ControllaAnnullo(corsa);
    // The whole mix and the accompaniment without the guide read the same balanced stems.
    const std::string mix = corsa.Cartella + "mix.wav";
    const std::string riferimento = corsa.Cartella + "riferimento.wav";
    std::vector<TSomma> somme = {{stem.Tutti, mix}};
    const bool conRiferimento = canaleRiferimento >= 0 && !stem.SenzaRiferimento.empty() &&
                                stem.SenzaRiferimento.size() != stem.Tutti.size();
    if (conRiferimento) somme.push_back({stem.SenzaRiferimento, riferimento});
    SommeInsieme(corsa, somme);
    if (conRiferimento) {
        wavRiferimento = NomeFileTempUnico("zor_zero_riferimento_", ".wav");
        if (!Sposta(riferimento, wavRiferimento)) throw std::runtime_error("Copia riferimento accompagnamento fallita");
    }
    ControllaAnnullo(corsa);
    if (!Sposta(mix, uscita))
        throw ERenderNonRiuscito(ERenderNonRiuscito::TCausa::Uscita, uscita, 0, "Copia mix bilanciato fallita");
}

std::string CartellaCorsa() {
    try {
        const std::string cartella = NomeFileTempUnico("zor_zero_audio_", "");
        std::error_code ec;
        fs::create_directories(cartella, ec);
        if (fs::is_directory(cartella, ec)) return cartella;
    } catch (const std::exception&) {
        // The private temporary folder itself could not be made: same answer.
    }
    throw std::runtime_error("Cartella temporanea audio non disponibile");
}

void PulisciCorsa(const TCorsa& corsa) {
    for (const std::string& f : corsa.Pulizia) platform::Elimina(f);
    std::error_code ec;
    fs::remove_all(corsa.Cartella, ec);
}

}  // namespace

void RenderizzaZeroBilanciato(const TComandoRender& processo, const std::string& midiOmbra,
                              const std::string& percorsoFFmpeg, int32_t canaleRiferimento,
                              const TAudioZeroBilancia& suStem, const TAudioZeroPompa& pompa,
                              const TAudioZeroAnnullato& annullato, std::string& wavRiferimento,
                              int32_t maxParalleli, const std::string& rapportoIntonazione,
                              const std::string& midiBrano, const std::function<void()>& controllo) {
    wavRiferimento.clear();
    const int32_t indiceUscita = IndiceUscita(processo.Parametri);
    if (indiceUscita < 0) throw std::runtime_error("Parametri rendering audio incompleti");
    const std::string uscita = processo.Parametri[static_cast<size_t>(indiceUscita) + 1];

    TCorsa corsa{processo, midiOmbra, percorsoFFmpeg, pompa, annullato, CartellaCorsa(), {}, rapportoIntonazione,
                 midiBrano};
    corsa.Cartella += "/";
    // The parts measured early are taken over by the balancing inside the run, or dropped.
    const TFineMisureLoudnessAnticipate misure;
    try {
        Corsa(corsa, uscita, canaleRiferimento, suStem, wavRiferimento, maxParalleli, controllo);
    } catch (...) {
        platform::Elimina(wavRiferimento);
        wavRiferimento.clear();
        PulisciCorsa(corsa);
        throw;
    }
    PulisciCorsa(corsa);
}

void RenderMotoreZeroBilanciato(const TComandoRender& processo, const std::string& midiOmbra,
                                const TControlliBilanciamento& controlli) {
    if (!processo.Parametri.empty()) ImpostaSorgenteRuoli(processo.Parametri.back());
    PulisciRiferimentoMixer();
    StatoBilanciamento(controlli, "Bilanciamento audio dei canali...");
    InizioMotoreZero = platform::TickCountMs();
    // The song and its shadows are checked as whole-song renders while the first parts render
    // beside the check; a correction rewrites their MIDI in place, so the command itself stays
    // as it is, and those parts start again.
    const int32_t core = NumeroCoreFisici();
    const auto controllo = [&] {
        std::vector<std::string> parametri = processo.Parametri;
        ControllaComandoConIntonazione(processo.Eseguibile, parametri);
        if (!midiOmbra.empty() && platform::Esiste(midiOmbra) && !parametri.empty()) {
            parametri.back() = midiOmbra;
            ControllaComandoConIntonazione(processo.Eseguibile, parametri);
        }
        LogDiagnosi("motore 0: CPU disponibili " + std::to_string(core));
        LogDiagnosi("motore 0: controllo LUFS sul brano intero, SoundFont globale, ombre incluse");
    };

    std::string riferimento;
    RenderizzaZeroBilanciato(
        processo, midiOmbra, RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"),
        StatoAudioMixer.Interruttori.MixerGuidaRiferimento,
        [&controlli](const std::vector<std::string>& stem) { PassoMotoreZero(stem, controlli); }, [] { CedeUI(); },
        [&controlli] { return AnnullamentoRichiesto(controlli); }, riferimento, core, PercorsoIntonazioneInsieme(),
        controlli.Midi, controllo);
    LogDiagnosi("TEMPI motore 0 - render, bilanciamento e somma: " +
                std::to_string(platform::TickCountMs() - InizioMotoreZero) + " ms");
    if (riferimento.empty()) return;
    StatoAudioMixer.Interruttori.MixerWavPrincipale =
        processo.Parametri[static_cast<size_t>(IndiceUscita(processo.Parametri)) + 1];
    StatoAudioMixer.Interruttori.MixerWavRiferimento = riferimento;
}
