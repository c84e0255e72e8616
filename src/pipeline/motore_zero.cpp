#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "analysis/bilancia_livelli.h"
#include "analysis/midi_modificato.h"
#include "services/percorsi_programmi.h"
#include "services/log_diagnosi.h"
#include "audio/mix_finale.h"
#include "pipeline/motore_zero_bilanciato.h"
#include "audio/stato_mixer.h"
#include "pipeline/stem_rumori_corde.h"
#include "audio/verifica_render.h"
#include "balance/regole_volume.h"
#include "pipeline/lavoro_crea_file.h"
#include "pipeline/limiti_render.h"
#include "pipeline/motore_zero_brano.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/prova_scrittura.h"
#include "services/lingua_avvio.h"

namespace {

namespace fs = std::filesystem;

// The options half of the render command; synthesizer chorus and reverb always on here.
std::vector<std::string> ArgomentiOpzioni(const std::string& wav) {
    return {"-F", wav, "-n", "-i", "-r", "48000", "-z", "1024", "-c", "2", "-g",
            platform::FormatFloat("0.0###", 0.25), "-o", "synth.dynamic-sample-loading=no", "-o",
            "synth.lock-memory=no", "-o", "synth.cpu-cores=2", "-o", "synth.polyphony=512", "-o",
            "synth.chorus.active=yes", "-o", "synth.reverb.active=yes"};
}

void PassiBrano(TLavoroCreaFile& l) {
    TPassiBranoZero passi;
    passi.Midi = l.Midi;
    passi.Impostazioni = &l.Impostazioni;
    passi.KitBatteria = l.Controlli->KitBatteria;
    passi.Griglia = l.Controlli->Griglia;
    passi.IntensitaBatteria = l.Controlli->IntensitaBatteria;
    PassiBranoMotoreZero(passi, l.MidiLavoro, l.OmbreMidi);
}

bool HaNoteSuonanti(const std::string& midi) {
    TCanaliInfoArray info;
    AnalizzaMidiCanali(midi, info);
    return std::any_of(info.begin(), info.end(), [](const TCanaleInfo& c) { return c.Usato; });
}

// A render that ends with exit code 0 may still hold no sound (a file the synthesizer could
// not read, a SoundFont without the song's instruments): it fails here, as the channel
// engines fail when none of their stems sounds, rather than be mastered into a silent MP3.
// A WAV that is not there at all is left to the mixer, which says so.
bool TempWavConSegnale(const TLavoroCreaFile& l) {
    std::string descrizione;
    bool valido = false;
    VerificaWavCreato(l.TempWav, descrizione, valido);
    if (!platform::Esiste(l.TempWav) || (valido && WavHaSegnale(l.TempWav)) || !HaNoteSuonanti(l.MidiLavoro))
        return true;
    LogDiagnosi("crea file motore 0: WAV senza audio (" + descrizione + ")");
    ErroreCreaFile("Errore durante la creazione del WAV: il rendering non ha prodotto audio (" + descrizione + ").");
    return false;
}

// The export waits for a render as long as the song's hang limit; the cancel flag stops it,
// and so does its WAV growing past the song.
platform::OpzioniAttesa Attesa(const TLavoroCreaFile& l, const std::string& wav) {
    platform::OpzioniAttesa attesa;
    attesa.annulla = &l.Stato->RichiestaAnnullo;
    attesa.limiteMs = l.Limiti.LimiteMs;
    attesa.abbastanza = [&l, wav] { return StemOltreLimite(wav, l.Limiti, kByteFrameFluidsynth); };
    return attesa;
}

// A render stopped at the song's length holds the song: its WAV is closed there and it
// counts as ended well.
void ChiudiAllaDurata(const TLavoroCreaFile& l, const std::string& wav, int& codice) {
    if (!StemOltreLimite(wav, l.Limiti, kByteFrameFluidsynth)) return;
    const bool chiuso = ChiudiWavInterrotto(wav, l.Limiti.ByteStem(kByteFrameFluidsynth));
    LogDiagnosi("crea file motore 0: render fermato alla durata del brano (" +
                platform::FormatFloat("0.0", l.Limiti.Secondi) + " s)" + (chiuso ? "" : ", WAV non chiudibile"));
    if (chiuso) codice = 0;
}

// The doubling shadows as a second render; any failure leaves the mix without them.
void RenderOmbre(TLavoroCreaFile& l, const std::string& fluidsynth, const std::vector<std::string>& argomenti) {
    StatoCreaFile(l, "Rendering raddoppio strumenti...");
    RenderOmbreMotoreZero(fluidsynth, argomenti, l.OmbreMidi, l.OmbreWav, Attesa(l, l.OmbreWav));
}

// The balanced render reports its stages through the status line only: each stage moves the
// bar a quarter of the way still left towards the mix, so it never stands still for minutes.
TControlliBilanciamento ControlliConAvanzamento(TLavoroCreaFile& l) {
    TControlliBilanciamento c = ControlliBilanciamento(l);
    c.NonCompletato = &l.BilanciamentoNonCompletato;
    c.Stato = [&l, stato = c.Stato, posizione = 20](const std::string& testo) mutable {
        posizione += (78 - posizione) / 4;
        AvanzamentoCreaFile(l, posizione);
        if (stato) stato(testo);
    };
    return c;
}

// Which of the two the user has to mend, the renderer or the place the audio goes, with its
// path: both would otherwise read as one failed start of the engine.
std::string TestoRenderNonRiuscito(const ERenderNonRiuscito& e) {
    std::string testo = TestoLingua("Errore durante l'avvio del motore MIDI:\n", "Error during MIDI engine startup:\n");
    if (e.Causa == ERenderNonRiuscito::TCausa::Uscita) {
        std::string motivo;
        const bool scrivibile = platform::CartellaScrivibile(fs::path(e.Percorso).parent_path().string(), motivo);
        return testo + TestoLingua("impossibile scrivere il file audio:\n", "the audio file cannot be written:\n") +
               e.Percorso + (scrivibile ? "" : "\n(" + motivo + ")");
    }
    if (e.Codice != 0)
        return testo +
               TestoLingua("il programma di rendering e' terminato con il codice ",
                           "the rendering program ended with exit code ") +
               std::to_string(e.Codice) + ":\n" + e.Percorso;
    return testo + TestoLingua("il programma di rendering non ha scritto l'audio:\n",
                               "the rendering program wrote no audio:\n") +
           e.Percorso;
}

}  // namespace

TEsitoCreaFile EseguiMotoreZero(TLavoroCreaFile& l, std::string& messaggio) {
    const std::string fluidsynth = RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    if (!platform::Esiste(fluidsynth)) {
        ErroreCreaFile("Errore critico: motore FluidSynth non trovato!");
        return TEsitoCreaFile::Errore;
    }
    std::vector<std::string> argomenti = ArgomentiOpzioni(l.TempWav);
    StatoCreaFile(l, "Modifica e trasposizione MIDI...");
    AvanzamentoCreaFile(l, 15);
    std::string modificato;
    if (!CreaMidiModificato(l.Midi, l.Muti, l.Tonalita, modificato, false)) {
        ErroreCreaFile("Errore durante la modifica del MIDI.");
        return TEsitoCreaFile::Errore;
    }
    l.MidiLavoro = modificato;
    PassiBrano(l);
    l.OmbreWav = l.TempWav.substr(0, l.TempWav.size() - 4) + "_ombre.wav";

    StatoCreaFile(l, "Caricamento SoundFont e rendering audio...");
    AvanzamentoCreaFile(l, 20);
    argomenti.push_back(l.Sf2);
    argomenti.push_back(l.MidiLavoro);
    LogDiagnosi("crea file motore 0: SF globale=" + TestoCellaGriglia(l.Sf2) +
                "  MIDI suonato=" + TestoCellaGriglia(l.MidiLavoro));
    // The noise stem renders beside the song; dropped unfinished when the render fails.
    const std::unique_ptr<TStemRumoriCorde> rumori = AvviaStemRumori(l);
    // Balancing renders the song part by part and sums the parts into the temp WAV itself,
    // shadows included.
    const bool bilanciato = BilanciaAttiva() || StatoRegoleVolume.LivellaStrumentiAttivo;
    int codice = -1;
    platform::EsitoAttesa esito = platform::EsitoAttesa::Finito;
    try {
        if (bilanciato)
            RenderMotoreZeroBilanciato({fluidsynth, argomenti, l.Limiti.LimiteMs, l.Limiti.ByteStem(kByteFrameFluidsynth)},
                                       platform::Esiste(l.OmbreMidi) ? l.OmbreMidi : "", ControlliConAvanzamento(l));
        else
            esito = RenderizzaMotoreZero(fluidsynth, argomenti, Attesa(l, l.TempWav), codice);
    } catch (const ERenderNonRiuscito& e) {
        if (l.Stato->RichiestaAnnullo) return AnnullaCreaFile();
        ErroreCreaFile(TestoRenderNonRiuscito(e));
        return TEsitoCreaFile::Errore;
    } catch (const std::exception& e) {
        // The balanced render ends a cancel with an exception: the user stopped, nothing failed.
        if (l.Stato->RichiestaAnnullo) return AnnullaCreaFile();
        ErroreCreaFile(std::string("Errore durante l'avvio del motore MIDI:\n") + e.what());
        return TEsitoCreaFile::Errore;
    }
    if (l.Stato->RichiestaAnnullo) return AnnullaCreaFile();
    if (esito == platform::EsitoAttesa::Scaduto) {
        platform::Elimina(l.TempWav);
        LogDiagnosi("crea file motore 0: TIMEOUT RENDERING (" + std::to_string(l.Limiti.LimiteMs) + " ms)");
        ErroreCreaFile(TestoTimeoutRender(l.Limiti.LimiteMs));
        return TEsitoCreaFile::Errore;
    }
    if (!bilanciato) ChiudiAllaDurata(l, l.TempWav, codice);
    if (!bilanciato && codice != 0) {
        ErroreCreaFile("Errore durante la creazione del WAV. Codice uscita: " + std::to_string(codice));
        return TEsitoCreaFile::Errore;
    }
    if (!TempWavConSegnale(l)) return TEsitoCreaFile::Errore;
    if (!bilanciato) {
        RiferimentoSenzaGuidaMotoreZero(fluidsynth, argomenti, &l.Stato->RichiestaAnnullo);
        if (platform::Esiste(l.OmbreMidi)) RenderOmbre(l, fluidsynth, argomenti);
        if (l.Stato->RichiestaAnnullo) return AnnullaCreaFile();
    }

    l.Stem = {l.TempWav};
    if (!bilanciato && platform::Esiste(l.OmbreWav)) l.Stem.push_back(l.OmbreWav);
    StatoCreaFile(l, "Mixing e Mastering finale...");
    AvanzamentoCreaFile(l, 80);
    InstallaAvanzamentoMixer(l, 80);
    AggiungiStemRumori(l, *rumori);

    std::string errore;
    if (!EseguiMixingFFmpeg(ParametriMix(l), errore) || !platform::Esiste(l.Uscita)) {
        if (l.Stato->RichiestaAnnullo) return AnnullaCreaFile();
        ErroreCreaFile("Errore nel mixing: " + errore);
        return TEsitoCreaFile::Errore;
    }
    messaggio = "Conversione completata con successo!\nFile MP3: " + l.Uscita +
                "\n\nTempi mixer: " + StatoAudioMixer.UltimaCorsa.MixerUltimiTempi;
    return TEsitoCreaFile::Completato;
}
