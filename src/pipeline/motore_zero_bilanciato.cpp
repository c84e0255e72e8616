#include "pipeline/motore_zero_bilanciato.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "services/percorsi_programmi.h"
#include "platform/core_cpu.h"
#include "audio/esegui_ffmpeg.h"
#include "services/log_diagnosi.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/motore_zero_interno.h"
#include "audio/stato_mixer.h"
#include "balance/ingressi_bilanciamento.h"
#include "balance/ruoli_mappa.h"
#include "midi/nome_temp.h"
#include "midi/traccia_midi.h"
#include "platform/cede_ui.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"
#include "platform/tempo.h"
#include "platform/blocco_avvio.h"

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

// The ffmpeg sums and the whole-song fallback: started under the launch lock, waited for here.
void EseguiEAttendi(const TCorsa& corsa, const std::string& eseguibile, const std::vector<std::string>& parametri) {
    ControllaAnnullo(corsa);
    platform::Processo processo;
    platform::OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;
    if (!LanciaProcessoSicuro(processo, eseguibile, parametri, opzioni)) throw std::runtime_error(processo.Errore());
    const uint64_t avvio = platform::TickCountMs();
    while (processo.InEsecuzione()) {
        if (corsa.Pompa) corsa.Pompa();
        if ((corsa.Annullato && corsa.Annullato()) || platform::TickCountMs() - avvio > kLimiteMs) {
            processo.Ferma();
            ControllaAnnullo(corsa);
            throw std::runtime_error("Timeout bilanciamento audio");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ControllaAnnullo(corsa);
    if (processo.CodiceUscita() != 0) {
        throw std::runtime_error("Rendering bilanciamento audio fallito: " + std::to_string(processo.CodiceUscita()));
    }
}

// A plain sample sum as long as the longest input, in 32-bit float.
void Somma(const TCorsa& corsa, const std::vector<std::string>& ingressi, const std::string& uscita) {
    if (ingressi.empty()) throw std::runtime_error("Nessun canale audio da mixare");
    std::vector<std::string> p = {"-nostdin", "-loglevel", "error", "-y"};
    for (const std::string& wav : ingressi) AggiungiIngressoFFmpeg(p, wav);
    if (ingressi.size() > 1) {
        p.insert(p.end(), {"-filter_complex", "amix=inputs=" + std::to_string(ingressi.size()) +
                                                  ":normalize=0:duration=longest:dropout_transition=0"});
    }
    p.insert(p.end(), {"-c:a", "pcm_f32le", uscita});
    EseguiEAttendi(corsa, corsa.FFmpeg, p);
    if (!platform::Esiste(uscita)) throw std::runtime_error("Mix bilanciato mancante");
}

struct TStem {
    std::vector<std::string> Tutti;
    std::vector<std::string> SenzaRiferimento;
};

// The stem of one channel: its main render, its shadow render, or the sum of both.
std::string PreparaStem(TCorsa& corsa, int32_t c, bool principale, bool ombra, const std::string& mix) {
    const std::string n = std::to_string(c + 1);
    const std::string stem = corsa.Cartella + "audio_ch" + n + ".wav";
    const std::string parteOmbra = corsa.Cartella + "shadow_ch" + n + ".wav";
    corsa.Pulizia.push_back(stem);
    if (principale) {
        std::error_code ec;
        fs::rename(corsa.Cartella + "main_ch" + n + ".wav", stem, ec);
        if (ec) throw std::runtime_error("Preparazione parte audio fallita");
    }
    if (!ombra) return stem;
    if (principale) {
        Somma(corsa, {stem, parteOmbra}, mix);
        const bool copiato = Copia(mix, stem);
        platform::Elimina(mix);
        if (!copiato) throw std::runtime_error("Copia raddoppio fallita");
    } else if (!Copia(parteOmbra, stem)) {
        throw std::runtime_error("Copia ombra fallita");
    }
    platform::Elimina(parteOmbra);
    return stem;
}

TStem PreparaStem(TCorsa& corsa, const TCanaliPresenti& principale, const TCanaliPresenti& ombra,
                  int32_t canaleRiferimento, const std::string& mix) {
    TStem s;
    for (int32_t c = 0; c < 16; ++c) {
        ControllaAnnullo(corsa);
        const size_t i = static_cast<size_t>(c);
        if (!principale[i] && !ombra[i]) continue;
        const std::string stem = PreparaStem(corsa, c, principale[i], ombra[i], mix);
        s.Tutti.push_back(stem);
        if (c != canaleRiferimento) s.SenzaRiferimento.push_back(stem);
    }
    return s;
}

void Corsa(TCorsa& corsa, const std::string& uscita, int32_t canaleRiferimento, const TAudioZeroBilancia& suStem,
           std::string& wavRiferimento, int32_t maxParalleli) {
    const TCanaliPresenti principale = CanaliConNote(corsa.Processo.Parametri.back());
    TCanaliPresenti ombra{};
    if (!corsa.MidiOmbra.empty() && platform::Esiste(corsa.MidiOmbra)) ombra = CanaliConNote(corsa.MidiOmbra);
    RenderParti(corsa, principale, ombra, maxParalleli);

    const std::string mix = corsa.Cartella + "mix.wav";
    const TStem stem = PreparaStem(corsa, principale, ombra, canaleRiferimento, mix);
    if (stem.Tutti.empty()) {
        EseguiEAttendi(corsa, corsa.Processo.Eseguibile, corsa.Processo.Parametri);
        return;
    }
    if (suStem) suStem(stem.Tutti);
    ControllaAnnullo(corsa);
    Somma(corsa, stem.Tutti, mix);
    if (canaleRiferimento >= 0 && !stem.SenzaRiferimento.empty() &&
        stem.SenzaRiferimento.size() != stem.Tutti.size()) {
        const std::string riferimento = corsa.Cartella + "riferimento.wav";
        Somma(corsa, stem.SenzaRiferimento, riferimento);
        wavRiferimento = NomeFileTempUnico("zor_zero_riferimento_", ".wav");
        if (!Sposta(riferimento, wavRiferimento)) throw std::runtime_error("Copia riferimento accompagnamento fallita");
    }
    ControllaAnnullo(corsa);
    if (!Sposta(mix, uscita)) throw std::runtime_error("Copia mix bilanciato fallita");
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
                              const std::string& midiBrano) {
    wavRiferimento.clear();
    const int32_t indiceUscita = IndiceUscita(processo.Parametri);
    if (indiceUscita < 0) throw std::runtime_error("Parametri rendering audio incompleti");
    const std::string uscita = processo.Parametri[static_cast<size_t>(indiceUscita) + 1];

    TCorsa corsa{processo, midiOmbra, percorsoFFmpeg, pompa, annullato, CartellaCorsa(), {}, rapportoIntonazione,
                 midiBrano};
    corsa.Cartella += "/";
    try {
        Corsa(corsa, uscita, canaleRiferimento, suStem, wavRiferimento, maxParalleli);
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
    // The song and its shadows are checked as whole-song renders; a correction rewrites
    // their MIDI in place, so the command itself stays as it is.
    std::vector<std::string> parametri = processo.Parametri;
    ControllaComandoConIntonazione(processo.Eseguibile, parametri);
    if (!midiOmbra.empty() && platform::Esiste(midiOmbra) && !parametri.empty()) {
        parametri.back() = midiOmbra;
        ControllaComandoConIntonazione(processo.Eseguibile, parametri);
    }
    const int32_t core = NumeroCoreFisici();
    LogDiagnosi("motore 0: CPU disponibili " + std::to_string(core));
    LogDiagnosi("motore 0: controllo LUFS sul brano intero, SoundFont globale, ombre incluse");

    std::string riferimento;
    RenderizzaZeroBilanciato(
        processo, midiOmbra, RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg"), StatoAudioMixer.MixerGuidaRiferimento,
        [&controlli](const std::vector<std::string>& stem) { PassoMotoreZero(stem, controlli); }, [] { CedeUI(); },
        [&controlli] { return AnnullamentoRichiesto(controlli); }, riferimento, core, PercorsoIntonazioneInsieme(),
        controlli.Midi);
    LogDiagnosi("TEMPI motore 0 - render, bilanciamento e somma: " +
                std::to_string(platform::TickCountMs() - InizioMotoreZero) + " ms");
    if (riferimento.empty()) return;
    StatoAudioMixer.MixerWavPrincipale = processo.Parametri[static_cast<size_t>(IndiceUscita(processo.Parametri)) + 1];
    StatoAudioMixer.MixerWavRiferimento = riferimento;
}
