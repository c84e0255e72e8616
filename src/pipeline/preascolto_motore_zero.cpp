/*
 * Renders a whole song with fluidsynth into a WAV, levels it with ffmpeg and starts the player.
 * bt_preascoltaClickMotoreZero wraps PreascoltoZero, which prepares a working MIDI and a shadows
 * MIDI, then calls Renderizza, Livella and Riproduci in that order and turns a failure into an
 * outcome for the caller. TCorsaPreascolto carries the values of the run, while the Stop flag and
 * the path of the working MIDI sit in TStatoJobBrevinto, where code outside the run can reach
 * them. Because the event loop is pumped on the way, a Stop can arrive between steps, and the flag
 * is read again after the long ones.
 */
#include "pipeline/preascolto_motore_zero.h"

#include <exception>
#include <filesystem>

#include "analysis/bilancia_livelli.h"
#include "analysis/midi_modificato.h"
#include "audio/mix_finale.h"
#include "audio/stato_mixer.h"
#include "balance/registro_piatti.h"
#include "balance/registro_render.h"
#include "balance/regole_volume.h"
#include "midi/stato_midi.h"
#include "pipeline/limiti_render.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/intonazione_render.h"
#include "pipeline/motore_zero_bilanciato.h"
#include "pipeline/motore_zero_brano.h"
#include "pipeline/stem_rumori_corde.h"
#include "platform/cede_ui.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/tempo.h"
#include "services/cartelle.h"
#include "services/diagnosi_corsa.h"
#include "services/durata_mp3.h"
#include "services/log_diagnosi.h"
#include "services/percorsi_programmi.h"
#include "services/sidecar.h"
#include "settings/impostazioni_effettive.h"

namespace {

namespace fs = std::filesystem;

void Errore(const std::string& testo) { platform::MostraMessaggio(testo, platform::TipoMessaggio::tmErrore); }

// Label10 and one pump of the event loop.
void Stato(const TFinestraPreascoltoZero& f, const std::string& testo) {
    // The pump may handle a click on Stop inside this call, so the shared state can have changed
    // when it returns.
    if (f.Stato) f.Stato(testo);
    CedeUI();
}

// Label10 without a pump, for the endings.
void StatoFinale(const TFinestraPreascoltoZero& f, const std::string& testo) {
    // As no events are handled, no click can start something else while the run is closing.
    if (f.Stato) f.Stato(testo);
}

bool WavVuoto(const std::string& wav) {
    std::error_code ec;
    const auto dimensione = fs::file_size(wav, ec);
    // A size that cannot be read counts as empty, and so does a file with nothing beyond a 44-byte
    // WAV header.
    return ec || dimensione <= 44;
}

// The working MIDI and the shadows MIDI of the run, registered where the Stop button finds the
// working one, and gone when the run ends whatever ends it.
struct TMidiDiLavoro {
    explicit TMidiDiLavoro(TStatoJobBrevinto& stato) : Stato(stato) {}
    TMidiDiLavoro(const TMidiDiLavoro&) = delete;
    TMidiDiLavoro& operator=(const TMidiDiLavoro&) = delete;

    TStatoJobBrevinto& Stato;
    std::string Lavoro;
    std::string Ombre;

    // Only the names change: the file registered before is not deleted here. Both copies must
    // agree, since the Stop button works from the one in the state.
    void Registra(const std::string& lavoro) {
        Lavoro = lavoro;
        Stato.MidiTempPreascolto = lavoro;
    }
    // May run twice, once after the render and once from the destructor. Clearing the names keeps
    // the second call from touching a path that something else may have taken since.
    void Elimina() {
        platform::Elimina(Ombre);
        platform::Elimina(Lavoro);
        Ombre.clear();
        Lavoro.clear();
        Stato.MidiTempPreascolto.clear();
    }
    ~TMidiDiLavoro() { Elimina(); }
};

// The part renders the balancing registers for the run, emptied at its start and its end, and
// the accompaniment reference, which a run that ends before its mix leaves behind.
struct TRegistriRender {
    // These registers are global, so an object of this type has to exist before the render starts
    // and live until the run ends.
    TRegistriRender() { Pulisci(); }
    ~TRegistriRender() {
        Pulisci();
        PulisciRiferimentoMixer();
    }
    TRegistriRender(const TRegistriRender&) = delete;
    TRegistriRender& operator=(const TRegistriRender&) = delete;
    static void Pulisci() {
        PulisciRenderPiatti();
        PulisciRenderParti();
    }
};

// What one run keeps from its start to the playback.
struct TCorsaPreascolto {
    // Keeps references only: the state, the controls and the window must outlive the run.
    TCorsaPreascolto(TStatoJobBrevinto& stato, const TControlliCreaFile& controlli,
                     const TFinestraPreascoltoZero& finestra)
        : Stato(stato), Controlli(controlli), Finestra(finestra) {}

    TStatoJobBrevinto& Stato;
    const TControlliCreaFile& Controlli;
    const TFinestraPreascoltoZero& Finestra;
    TLimitiRender Limiti;  // of the song
    // Taken when the object is built; the times that Trascorsi gives to the log count from here.
    uint64_t Inizio = platform::TickCountMs();
    std::string Midi;
    std::string Sf2;
    TImpostazioniGlobali Impostazioni;
    // 1-based like the sliders, 0 for none.
    int32_t Muto1 = 0;
    int32_t Muto2 = 0;
    int32_t Tonalita = 0;
    // Also the value used when the controls give no volume.
    int32_t Volume = 90;
    std::string Wav;
    std::string OmbreWav;

    std::string Trascorsi() const { return std::to_string(platform::TickCountMs() - Inizio); }
};

// One whole-song fluidsynth run within the preview's cap. perSecondo: Label10 shows the seconds
// of the run as they pass.
platform::EsitoAttesa RenderLimitato(const TCorsaPreascolto& c, const std::string& fluidsynth,
                                     const std::vector<std::string>& argomenti, bool perSecondo, int& codice) {
    platform::OpzioniAttesa attesa;
    attesa.annulla = &c.Stato.RichiestaAnnullo;
    attesa.limiteMs = c.Finestra.LimiteRenderMs;
    attesa.pausaMs = 30;
    const uint64_t avvio = platform::TickCountMs();
    uint64_t secondoMostrato = 0;
    // The text changes once a second although the wait turns about every 30 ms. Stato pumps the
    // event loop here, which lets a click on Stop through during a long render. The lambda refers
    // to locals, so it is good only until this function returns.
    if (perSecondo)
        attesa.perGiro = [&] {
            const uint64_t secondo = (platform::TickCountMs() - avvio) / 1000;
            if (secondo == secondoMostrato) return;
            secondoMostrato = secondo;
            Stato(c.Finestra, "Preascolto: rendering... (" + std::to_string(secondo) + "s)");
        };
    // A WAV grown past the song holds the song: the render stops there and counts as ended.
    const std::string wav = argomenti.size() > 1 ? argomenti[1] : std::string();
    const uint64_t massimo = c.Limiti.ByteStem(kByteFrameFluidsynth);
    attesa.abbastanza = [&c, wav] { return StemOltreLimite(wav, c.Limiti, kByteFrameFluidsynth); };
    const platform::EsitoAttesa esito = RenderizzaMotoreZero(fluidsynth, argomenti, attesa, codice);
    // The wait reports the same result for a renderer that ended by itself and for one halted for
    // size, so the size is tested again to tell them apart.
    if (esito == platform::EsitoAttesa::Finito && StemOltreLimite(wav, c.Limiti, kByteFrameFluidsynth) &&
        ChiudiWavInterrotto(wav, massimo)) {
        LogDiagnosi("preascolto motore 0: render fermato alla durata del brano");
        // The halted renderer did not end with a success code of its own, yet the WAV holds the
        // whole song. Without this, Renderizza would take the run for a failure and skip the
        // accompaniment reference.
        codice = 0;
    }
    return esito;
}

// The balancing render gets the plain status callback, not the Stato function above with its pump,
// along with the same Stop flag as the rest of the run.
TControlliBilanciamento ControlliBilanciamento(const TCorsaPreascolto& c) {
    TControlliBilanciamento b;
    b.Motore = 0;
    b.Griglia = c.Controlli.Griglia;
    b.CursoreBatteria = c.Controlli.IntensitaBatteria;
    b.Tonalita = c.Tonalita;
    b.Midi = c.Midi;
    b.Annulla = &c.Stato.RichiestaAnnullo;
    b.Stato = c.Finestra.Stato;
    return b;
}

// The render into W: the balanced part-by-part render, or the whole song in one run followed by
// the accompaniment reference and the shadows. False when the user cancelled or a run timed out.
struct TEsitoRender {
    bool Annullato = false;
    bool Scaduto = false;
};

TEsitoRender Renderizza(TCorsaPreascolto& c, const std::string& fluidsynth, const std::vector<std::string>& argomenti,
                        const std::string& ombreMidi, bool bilanciato) {
    TEsitoRender esito;
    if (bilanciato) {
        try {
            // This path is bounded by the limits of the song rather than by the window's cap, and
            // it does not set Scaduto.
            RenderMotoreZeroBilanciato({fluidsynth, argomenti, c.Limiti.LimiteMs, c.Limiti.ByteStem(kByteFrameFluidsynth)},
                                       platform::Esiste(ombreMidi) ? ombreMidi : "", ControlliBilanciamento(c));
        } catch (const std::exception& e) {
            // The error is only logged. The caller then judges the run by the WAV found on disk.
            LogDiagnosi(std::string("preascolto motore 0: rendering bilanciato fallito: ") + e.what());
        }
        esito.Annullato = c.Stato.RichiestaAnnullo;
        LogDiagnosi("TEMPI preascolto motore 0 - fine rendering FluidSynth: " + c.Trascorsi() + " ms dall'inizio");
        return esito;
    }
    // Stays -1 if the launch throws. The wait result is then still Finito, so this code is what
    // keeps a failed start from being taken for a good render.
    int codice = -1;
    platform::EsitoAttesa attesa = platform::EsitoAttesa::Finito;
    // A Stop while the passes ran has already deleted the working MIDI.
    if (c.Stato.RichiestaAnnullo) {
        attesa = platform::EsitoAttesa::Annullato;
    } else {
        try {
            attesa = RenderLimitato(c, fluidsynth, argomenti, true, codice);
        } catch (const std::exception& e) {
            LogDiagnosi(std::string("preascolto motore 0: avvio FluidSynth fallito: ") + e.what());
        }
    }
    // Stop wins over the cap, so the two results are not both true and the user who pressed Stop
    // gets no timeout message.
    esito.Annullato = attesa == platform::EsitoAttesa::Annullato || c.Stato.RichiestaAnnullo;
    esito.Scaduto = attesa == platform::EsitoAttesa::Scaduto && !esito.Annullato;
    // The reference is made only from a render that went through to the end with code 0.
    if (attesa == platform::EsitoAttesa::Finito && codice == 0 && !esito.Annullato)
        RiferimentoSenzaGuidaMotoreZero(fluidsynth, argomenti, &c.Stato.RichiestaAnnullo);
    LogDiagnosi("TEMPI preascolto motore 0 - fine rendering FluidSynth: " + c.Trascorsi() + " ms dall'inizio");

    // The shadows are an addition to the song, so they are rendered only when the main WAV is
    // there.
    if (platform::Esiste(ombreMidi) && !esito.Annullato && !esito.Scaduto && platform::Esiste(c.Wav)) {
        // A shadows WAV left by an earlier run must go first: if this render failed, Livella would
        // find the old file and mix it in.
        platform::Elimina(c.OmbreWav);
        Stato(c.Finestra, "Preascolto: raddoppio strumenti...");
        platform::OpzioniAttesa ombre;
        ombre.annulla = &c.Stato.RichiestaAnnullo;
        // The second render gets the cap afresh, so the two together may last up to twice as long.
        ombre.limiteMs = c.Finestra.LimiteRenderMs;
        ombre.pausaMs = 30;
        RenderOmbreMotoreZero(fluidsynth, argomenti, ombreMidi, c.OmbreWav, ombre);
        LogDiagnosi("TEMPI preascolto motore 0 - fine rendering ombre (se presenti): " + c.Trascorsi() +
                    " ms dall'inizio");
        // Only a Stop is taken from this step. Shadows that ran out of time or failed do not
        // cancel the preview.
        esito.Annullato = c.Stato.RichiestaAnnullo;
    }
    return esito;
}

// The levelling mix of W and the shadows into the "_norm" WAV, which then becomes W. A failed
// mix leaves the raw render in place.
bool Livella(TCorsaPreascolto& c, bool& conOmbre) {
    std::vector<std::string> stem{c.Wav};
    if (platform::FileEsiste(c.OmbreWav)) stem.push_back(c.OmbreWav);
    // Worked out before the string noises join the list, so it speaks of the shadows alone.
    conOmbre = stem.size() > 1;
    // Cuts the four characters of ".wav": "a_preview_motore0.wav" gives
    // "a_preview_motore0_norm.wav".
    const std::string normalizzato = c.Wav.substr(0, c.Wav.size() - 4) + "_norm.wav";
    std::string messaggio;
    bool riuscito = false;
    {
        const TMixUnGiro mixer(&c.Stato.RichiestaAnnullo);
        Stato(c.Finestra, "Preascolto: livello del volume...");
        LogDiagnosi("preascolto motore 0: inizio livello del volume");
        const TFinestraRumoriCorde rumori{.SoundFont = c.Sf2, .Motore = 0, .Muto1 = c.Muto1, .Muto2 = c.Muto2,
                                          .Griglia = c.Controlli.Griglia, .Annulla = &c.Stato.RichiestaAnnullo};
        // The stems from this index on are the ones added by the next call. With the song and its
        // shadows it is 2, so only entries from 2 up are deleted after the mix.
        const size_t propri = stem.size();
        AggiungiStemRumoriCorde(stem, c.Midi, c.Impostazioni.UsaUmanizzazione, -1, &rumori);

        TParametriMix mix = ParametriMixImpostazioni(c.Impostazioni, c.Volume);
        mix.ElencoStem = stem;
        // A separate file, because ffmpeg cannot write over a stem it is still reading.
        mix.FileUscita = normalizzato;
        try {
            // Success needs the file on disk as well as a good result from the mixer.
            riuscito = EseguiMixingFFmpeg(mix, messaggio) && platform::FileEsiste(normalizzato);
        } catch (const std::exception& e) {
            // Caught here so that the noise stems below are deleted even after an exception, and
            // so that the text reaches the log line.
            messaggio = e.what();
        }
        // The string-noise stem is this run's own file.
        for (size_t i = propri; i < stem.size(); ++i) platform::Elimina(stem[i]);
    }
    // Skipped when the mix failed, so the raw render keeps the name that Riproduci plays.
    if (riuscito) {
        std::error_code ec;
        // The raw WAV is removed first to leave its name free for the rename.
        platform::Elimina(c.Wav);
        fs::rename(normalizzato, c.Wav, ec);
        if (ec) riuscito = false;
    }
    // Clears what a failed mix may have left half written; after a good rename there is nothing
    // under this name.
    platform::Elimina(normalizzato);
    LogDiagnosi("preascolto motore 0: fine livello del volume; tempi mixer " +
                StatoAudioMixer.UltimaCorsa.MixerUltimiTempi);
    LogDiagnosi("preascolto motore 0: ffmpeg=" + RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg") + "  mix " +
                (riuscito ? "OK" : "FALLITO") + "  ombre=" + (conOmbre ? "si" : "no") + "  MsgNorm=[" + messaggio +
                "]");
    // The shadows are inside the mix by now, or are given up with it.
    platform::Elimina(c.OmbreWav);
    return riuscito;
}

TEsitoPreascoltoZero Riproduci(TCorsaPreascolto& c) {
    TStatoJobBrevinto& s = c.Stato;
    s.FilePreascolto = c.Wav;
    // Marks the WAV to be kept after the playback, unlike the single-channel preview, which asks
    // for its deletion.
    s.EliminaFilePreascolto = false;
    StatoAudioMixer.Anteprima.PreClipAttiva = false;
    // Despite its name, the call is given the WAV here. The duration goes into the state before
    // the player starts.
    s.DurataRiproduzioneSec = LeggiDurataMp3(c.Wav);
    LogDiagnosi("TEMPI preascolto motore 0 - TOTALE fino all'avvio di ffplay: " + c.Trascorsi() + " ms (brano di " +
                std::to_string(s.DurataRiproduzioneSec) + " s)");
    s.SecondoInizioRiproduzione = 0;
    s.SecondoCorrente = 0;

    TOpzioniRiproduzione opzioni;
    opzioni.TestoStato = "Riproduzione in corso...";
    opzioni.SoloPreparazione = c.Finestra.SoloMisuraExport;
    TAvvioRiproduzione avvio;
    // The window can supply its own player. Otherwise a view with only the status and input
    // callbacks is built here, and its other members keep their defaults.
    if (c.Finestra.AvviaLettore) {
        avvio = c.Finestra.AvviaLettore(s, c.Wav, "ffplay riproduce", opzioni);
    } else {
        TFinestraLettore lettore;
        lettore.Stato = c.Finestra.Stato;
        lettore.AggiornaStato = c.Finestra.AggiornaStato;
        avvio = AvviaRiproduzione(s, lettore, c.Wav, "ffplay riproduce", opzioni);
    }
    switch (avvio.Esito) {
        case TEsitoRiproduzione::Avviata:
            return TEsitoPreascoltoZero::Riproduzione;
        case TEsitoRiproduzione::FFplayMancante:
            Errore("Errore: ffplay non trovato.");
            StatoFinale(c.Finestra, "");
            return TEsitoPreascoltoZero::FFplayMancante;
        case TEsitoRiproduzione::ErroreAvvio:
            break;
    }
    // Reached only when the start failed: the process object is stopped so that the state holds no
    // half-started player.
    s.ProcessoFFplay.Ferma();
    Errore("Errore avvio ffplay: " + avvio.Errore);
    return TEsitoPreascoltoZero::ErroreFFplay;
}

}  // namespace

std::string NomeWavPreascoltoZero(const std::string& midi) {
    return CartellaFilesDelMidi(midi) + BaseNomeMidi(midi) + "_preview_motore0.wav";
}

// Two things depend on the order: RenderLimitato reads the WAV path at index 1, and the caller
// appends the bank and then the MIDI at the end, where fluidsynth expects its files.
std::vector<std::string> ArgomentiPreascoltoZero(const std::string& wav, bool chorus) {
    return {"-F", wav, "-n", "-i", "-r", "44100", "-z", "1024", "-g", platform::FormatFloat("0.0###", 0.25),
            "-o", "synth.dynamic-sample-loading=no", "-o",
            std::string("synth.chorus.active=") + (chorus ? "yes" : "no"), "-o", "synth.chorus.level=0.4", "-o",
            "synth.chorus.nr=2", "-o", "synth.chorus.speed=0.2", "-o", "synth.chorus.depth=4.25", "-o",
            "synth.reverb.active=yes", "-o", "synth.reverb.level=0.4", "-o", "synth.reverb.room-size=0.5", "-o",
            "synth.reverb.damp=0.3", "-o", "synth.reverb.width=0.7"};
}

namespace {

TRisultatoPreascoltoZero PreascoltoZero(TStatoJobBrevinto& stato, const std::string& midi, const std::string& sf2,
                                        const TControlliCreaFile& controlli, const TFinestraPreascoltoZero& finestra) {
    TCorsaPreascolto c(stato, controlli, finestra);
    TRisultatoPreascoltoZero risultato;
    // Returns a copy with the fields set so far. An ending before the WAV name is known therefore
    // has an empty Wav.
    const auto fine = [&risultato](TEsitoPreascoltoZero esito) {
        risultato.Esito = esito;
        return risultato;
    };
    // Cleared before any work, or a Stop from an earlier run would cancel this one.
    stato.RichiestaAnnullo = false;
    // The settings, the output names and the limits all start from this full path, so it comes
    // first.
    c.Midi = platform::PercorsoCompleto(midi);
    c.Sf2 = sf2;
    const std::string ini = finestra.PercorsoIni.empty() ? PercorsoIniPrincipale() : finestra.PercorsoIni;
    c.Impostazioni = CaricaImpostazioniEffettive(ini, c.Midi, true);
    const TContestoIntonazione intonazione{finestra.Stato, finestra.TestoStato, c.Midi, ini, 0,
                                           &stato.RichiestaAnnullo};
    // Keeps the tuning context in force for the whole run. The context holds the address of the
    // Stop flag, so the state must stay alive meanwhile.
    const TUsaContestoIntonazione usaIntonazione(intonazione);
    if (c.Impostazioni.BilanciaVolumi || c.Impostazioni.LivellaStrumenti) {
        StatoAudioMixer.Anteprima.PreFinestraSec = 0;
        StatoAudioMixer.Anteprima.PreFaseUnica = true;
    }
    LogDiagnosi("TEMPI preascolto motore 0 - impostazioni + analisi bilanciamento: " + c.Trascorsi() + " ms");

    c.Muto1 = controlli.Muto1.value_or(0);
    c.Muto2 = controlli.Muto2.value_or(0);
    // From the 1-based sliders to 0-based channels: slider 10 gives 9, and slider 0 gives -1, no
    // channel.
    StatoMidiCorrector.GuidaMutata = c.Muto1 - 1;
    StatoMidiCorrector.GuidaMutata2 = c.Muto2 - 1;
    c.Tonalita = controlli.Tonalita.value_or(0);
    c.Volume = controlli.Volume.value_or(90);

    const std::string fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    if (!platform::FileEsiste(fluidsynth)) {
        Errore("Errore: motore FluidSynth non trovato!");
        return fine(TEsitoPreascoltoZero::FluidsynthMancante);
    }
    const std::string cartella = CartellaFilesDelMidi(c.Midi);
    std::error_code ec;
    fs::create_directories(cartella, ec);
    // Tests the result rather than the error of the creation, so a folder that was already there
    // is accepted.
    if (!fs::is_directory(cartella, ec)) {
        Errore("Errore: impossibile creare/accedere alla cartella: " + cartella);
        return fine(TEsitoPreascoltoZero::ErroreCartella);
    }
    // Also fills c.Limiti, which the render needs to stop a WAV that outgrows the song. Empty text
    // means that nothing speaks against rendering.
    if (const std::string rifiuto = ControllaLimitiRender(c.Midi, cartella, c.Limiti); !rifiuto.empty()) {
        LogDiagnosi("preascolto motore 0: rendering rifiutato: " + rifiuto);
        Errore(rifiuto);
        return fine(TEsitoPreascoltoZero::ErroreMidi);
    }

    c.Wav = NomeWavPreascoltoZero(c.Midi);
    c.OmbreWav = c.Wav.substr(0, c.Wav.size() - 4) + "_ombre.wav";
    risultato.Wav = c.Wav;
    // The player may still be reading the WAV of the previous preview, so it is stopped before
    // that file is deleted.
    stato.ProcessoFFplay.Ferma();
    platform::Elimina(c.Wav);
    // Forgets a path left by an earlier run, so Stop has no working MIDI to act on until this run
    // registers its own.
    stato.MidiTempPreascolto.clear();
    const std::vector<int32_t> muti = ElencoCanaliMuti(c.Muto1, c.Muto2, controlli.Griglia);

    Stato(finestra, "Modifica MIDI...");
    // Built after the early checks and before the MIDI work. Being declared before the MIDI holder
    // it is destroyed after it, so at every ending from here on the files go first and the
    // registers last.
    const TRegistriRender registri;
    TMidiDiLavoro file{stato};
    std::string lavoro;
    if (!CreaMidiModificato(c.Midi, muti, c.Tonalita, lavoro, false)) {
        Errore("Errore durante la modifica del MIDI.");
        StatoFinale(finestra, "");
        return fine(TEsitoPreascoltoZero::ErroreMidi);
    }
    // Registered before the correction steps run, so a Stop during them finds the file.
    file.Registra(lavoro);
    TPassiBranoZero passi;
    passi.Midi = c.Midi;
    passi.Impostazioni = &c.Impostazioni;
    passi.KitBatteria = controlli.KitBatteria;
    passi.Griglia = controlli.Griglia;
    passi.IntensitaBatteria = controlli.IntensitaBatteria;
    passi.PrefissoLog = "preascolto, ";
    // Keeps the registered name in step whenever a correction step moves to a new working file.
    passi.SuLavoro = [&file](const std::string& nuovo) { file.Registra(nuovo); };
    PassiBranoMotoreZero(passi, lavoro, file.Ombre);
    // Registers the name the steps ended with, which is the one the render is about to use.
    file.Registra(lavoro);
    LogDiagnosi("TEMPI preascolto motore 0 - preparazione MIDI (tutte le correzioni): " + c.Trascorsi() +
                " ms dall'inizio");
    LogDiagnosi("preascolto motore 0: SF globale=" + TestoCellaGriglia(c.Sf2) +
                "  MIDI suonato=" + TestoCellaGriglia(lavoro) + "  (Vol% e Ton della griglia scritti nel MIDI)");

    std::vector<std::string> argomenti = ArgomentiPreascoltoZero(c.Wav, c.Impostazioni.UsaChorus);
    argomenti.push_back(c.Sf2);
    argomenti.push_back(lavoro);
    Stato(finestra, "Preascolto: rendering...");

    // Read after the correction steps. One of the two settings is enough to choose the
    // part-by-part render.
    risultato.Bilanciato = BilanciaAttiva() || StatoRegoleVolume.LivellaStrumentiAttivo;
    const TEsitoRender render = Renderizza(c, fluidsynth, argomenti, file.Ombre, risultato.Bilanciato);
    // Both MIDIs have served their purpose, so they go before the outcomes are told apart and no
    // ending below has to think of them.
    file.Elimina();

    if (render.Annullato) {
        platform::Elimina(c.Wav);
        platform::Elimina(c.OmbreWav);
        StatoFinale(finestra, "");
        return fine(TEsitoPreascoltoZero::Annullato);
    }
    // By now a Stop is ruled out, so this is the cap. The partial WAV and any shadows go before
    // the message is shown.
    if (render.Scaduto) {
        platform::Elimina(c.Wav);
        platform::Elimina(c.OmbreWav);
        StatoFinale(finestra, "");
        Errore("Rendering del preascolto interrotto per timeout (60 s).\nIl file audio parziale e' stato eliminato.");
        return fine(TEsitoPreascoltoZero::Timeout);
    }
    // A renderer that could not start or broke off early ends here, since Renderizza only logs its
    // exceptions.
    if (!platform::FileEsiste(c.Wav)) {
        platform::Elimina(c.OmbreWav);
        Errore("Errore: rendering FluidSynth fallito (nessun file audio prodotto).");
        StatoFinale(finestra, "");
        return fine(TEsitoPreascoltoZero::NessunFile);
    }
    if (WavVuoto(c.Wav)) {
        Errore("Errore: il rendering ha prodotto un file audio vuoto.");
        platform::Elimina(c.OmbreWav);
        StatoFinale(finestra, "");
        return fine(TEsitoPreascoltoZero::FileVuoto);
    }

    // A failed levelling does not end the preview: the result only records it, and the raw render
    // is played.
    risultato.Livellato = Livella(c, risultato.ConOmbre);
    // Stopped while the mix ran: nothing is to play any more.
    if (stato.RichiestaAnnullo) {
        platform::Elimina(c.Wav);
        StatoFinale(finestra, "");
        return fine(TEsitoPreascoltoZero::Annullato);
    }
    return fine(Riproduci(c));
}

}  // namespace

TRisultatoPreascoltoZero bt_preascoltaClickMotoreZero(TStatoJobBrevinto& stato, const std::string& midi,
                                                     const std::string& sf2, const TControlliCreaFile& controlli,
                                                     const TFinestraPreascoltoZero& finestra) {
    // The reports describe the preview in place: they replace the earlier ones only once this
    // preview's WAV is made, whether or not the player then starts.
    TCorsaDiagnosi corsa;
    TRisultatoPreascoltoZero risultato = PreascoltoZero(stato, midi, sf2, controlli, finestra);
    const TEsitoPreascoltoZero e = risultato.Esito;
    // These three outcomes come only from Riproduci, so the WAV had been made by then. The
    // existence test covers a file that has gone in the meantime. For the other outcomes the run
    // is not confirmed and the earlier reports stay.
    if ((e == TEsitoPreascoltoZero::Riproduzione || e == TEsitoPreascoltoZero::FFplayMancante ||
         e == TEsitoPreascoltoZero::ErroreFFplay) &&
        platform::FileEsiste(risultato.Wav))
        corsa.Conferma();
    return risultato;
}
