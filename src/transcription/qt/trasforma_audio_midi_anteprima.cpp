// The start and stop of the audio-to-MIDI window's quick preview: the corrected preview MIDI
// rendered by fluidsynth into a folder of its own, which the preview block then plays.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "analysis/muta_canali.h"
#include "pipeline/motore_zero_bilanciato.h"
#include "platform/arrotonda.h"
#include "platform/cartella_temp.h"
#include "platform/core_cpu.h"
#include "platform/file_semplici.h"
#include "platform/processo.h"
#include "platform/qt/controlli.h"
#include "platform/tempo.h"
#include "services/lingua_avvio.h"
#include "services/percorsi_programmi.h"
#include "transcription/bilanciamento_archi.h"
#include "transcription/qt/ascolto_audio_midi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"
#include "transcription/qt/scelte_audio_midi.h"
#include "transcription/qt/trasforma_audio_midi.h"

namespace fs = std::filesystem;

namespace {

// The SoundFont of the preview when none is chosen (package fluid-soundfont-gm).
constexpr const char* kSoundFontRiserva = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// The chosen SoundFont when it is switched on and there; else the fallback, shown in the field.
std::string SoundFontAnteprima(TOpzioniAudioMidi& opzioni) {
    const std::string scelto = opzioni.FSf2Path->text().trimmed().toStdString();
    if (opzioni.FOptSoundFont->isChecked() && platform::FileEsiste(scelto)) return scelto;
    // An empty result tells AvviaAnteprima that no SoundFont is available; it then shows a message
    // and stops before clearing the old preview.
    if (!platform::FileEsiste(kSoundFontRiserva)) return "";
    opzioni.FSf2Path->setText(QString::fromLatin1(kSoundFontRiserva));
    return kSoundFontRiserva;
}

// The preview MIDI in a new folder of its own: dest with the excluded channels silenced and,
// when the options change anything, the corrected copy in its place.
bool PreparaMidiAnteprima(TAscoltoAudioMidi& ascolto, const TIngressoAudioMidi& ingresso,
                          const TCanaliAudioMidi& canali, const TOpzioniAudioMidi& opzioni, const std::string& dest) {
    try {
        ascolto.FCartellaAnteprima = platform::NuovaCartellaTemporanea("zor_midi_preview_");
    } catch (const std::exception&) {
        ascolto.PulisciAnteprima();
        ascolto.Stato("Non è possibile creare i file temporanei per il preascolto.",
                      "Could not create temporary files for preview.");
        return false;
    }
    // The names are appended without a separator, so the folder path must already end with one.
    ascolto.FMidiAnteprima = ascolto.FCartellaAnteprima + "preview.mid";
    ascolto.FWavAnteprima = ascolto.FCartellaAnteprima + "preview.wav";
    const std::vector<int32_t> esclusi =
        canali.CanaliEsclusi(opzioni.FOptCanali->isChecked(), opzioni.FOptVolumeMidi->isChecked());
    int32_t silenziate = 0;
    std::error_code errore;
    // With nothing to exclude, a plain copy is enough. Both branches write to FMidiAnteprima and
    // not over dest, and copy_file with an error code returns false where it would otherwise
    // throw.
    const bool pronto = esclusi.empty() ? fs::copy_file(dest, ascolto.FMidiAnteprima, errore)
                                        : SilenziaCanaliMidi(dest, ascolto.FMidiAnteprima, esclusi, silenziate);
    if (!pronto) {
        ascolto.PulisciAnteprima();
        ascolto.Stato("Non è stato possibile preparare la selezione dei canali per l’ascolto.",
                      "Could not prepare the selected channels for preview.");
        return false;
    }
    const TOpzioniVariante variante = OpzioniVariante(ingresso, canali, opzioni);
    if (OpzioniMidiAttive(variante)) {
        std::string copia;
        int32_t scartate = 0;
        // The corrected copy takes over only if it is a different file: with equal paths, the
        // deletion would remove the very MIDI to be played. When no copy results, the MIDI
        // prepared above stays in use.
        if (CreaMidiVariante(ascolto.FMidiAnteprima, variante, copia, scartate) && copia != ascolto.FMidiAnteprima) {
            platform::Elimina(ascolto.FMidiAnteprima);
            ascolto.FMidiAnteprima = copia;
        }
    }
    return true;
}

// The window whose balanced render runs; the renderer's callbacks reach it only through this.
TFormTrasformaAudioMidi* AnteprimaBilanciataAttiva = nullptr;

// The stems balanced, then the signature of the choices they were balanced for, which a saved
// copy compares with its own.
void BilanciaStemAnteprima(const std::vector<std::string>& stem) {
    if (AnteprimaBilanciataAttiva == nullptr) return;
    const TFormTrasformaAudioMidi& f = *AnteprimaBilanciataAttiva;
    f.GruppoAscolto->BilanciaArchiAnteprima(stem);
    f.GruppoAscolto->FFirmaBilanciamento = FirmaBilanciamento(*f.GruppoIngresso, *f.GruppoCanali, *f.GruppoOpzioni);
}

// RenderizzaZeroBilanciato holds the call stack until the render ends, so the window gets to
// handle events through this callback. A Stop press handled here sets FAnnullaBilanciamento, which
// AnteprimaBilanciataInterrotta then reports to the renderer.
void PompaAnteprimaBilanciata() {
    if (AnteprimaBilanciataAttiva != nullptr) AnteprimaBilanciataAttiva->GruppoAscolto->PompaBilanciamentoAnteprima();
}

bool AnteprimaBilanciataInterrotta() {
    return AnteprimaBilanciataAttiva == nullptr || AnteprimaBilanciataAttiva->GruppoAscolto->FAnnullaBilanciamento;
}

// Renders the preview part by part, the string stems matched to the drums before they are
// summed; the window keeps handling events meanwhile, and Stop or a changed option cancels it.
void AnteprimaBilanciata(TFormTrasformaAudioMidi& finestra, const TComandoRender& comando) {
    TAscoltoAudioMidi& ascolto = *finestra.GruppoAscolto;
    const std::string ffmpeg = RisolviPercorsoEseguibile("", "ffmpeg");
    if (!platform::FileEsiste(ffmpeg)) {
        ascolto.Stato("Per il bilanciamento archi è necessario ffmpeg, non disponibile.",
                      "ffmpeg is required for string balancing but is unavailable.");
        return;
    }
    // The first flag makes StopAnteprima and AggiornaCanaliInAnteprima ask for cancellation
    // instead of clearing the preview under the running render. The second must be lowered before
    // the render starts, since a true left from an earlier cancel would stop the new one at its
    // first check.
    ascolto.FBilanciamentoInCorso = true;
    ascolto.FAnnullaBilanciamento = false;
    ascolto.FTimerAnteprima->stop();
    AnteprimaBilanciataAttiva = &finestra;
    ascolto.Stato("Render dei canali per il bilanciamento archi (batteria 100%, picchi 110%)…",
                  "Rendering channels for string balancing (drums 100%, peaks 110%)…");
    std::string riferimento;
    try {
        // Cancellation comes back as an exception and gets a neutral message; a real failure shows
        // its text and clears the preview files. Both then go on to the shared ending below.
        RenderizzaZeroBilanciato(comando, "", ffmpeg, -1, BilanciaStemAnteprima, PompaAnteprimaBilanciata,
                                 AnteprimaBilanciataInterrotta, riferimento, NumeroCoreFisici(), "");
    } catch (const EBilanciamentoAnnullato&) {
        ascolto.Stato("Render del preascolto annullato.", "Preview rendering cancelled.");
    } catch (const std::exception& errore) {
        ascolto.FStatus->setText(QString::fromStdString(
            TestoLingua("Errore nel bilanciamento del preascolto: ", "Preview balancing error: ") + errore.what()));
        ascolto.PulisciAnteprima();
    }
    // The pointer and the flag are reset before FineAnteprimaBilanciata, so whatever that call
    // starts finds no balanced render in progress.
    AnteprimaBilanciataAttiva = nullptr;
    ascolto.FBilanciamentoInCorso = false;
    platform::Elimina(riferimento);
    ascolto.FineAnteprimaBilanciata();
}

}  // namespace

void TFormTrasformaAudioMidi::ScegliSoundFont() {
    const auto scelto =
        platform::DialoghiAttivi().ApriFile(GruppoOpzioni->FSf2Dialog.Titolo, "", GruppoOpzioni->FSf2Dialog.Filtri);
    if (!scelto) return;
    GruppoOpzioni->FSf2Path->setText(QString::fromStdString(*scelto));
    GruppoAscolto->Stato("SoundFont selezionato per il preascolto.", "SoundFont selected for preview.");
}

// Tries the cheap ways first: resume a paused WAV, leave a running player alone, replay a finished
// WAV. Only then does it look for the SoundFont and FluidSynth and render again, and it checks
// both before PulisciAnteprima, so a missing tool does not cost the current state.
void TFormTrasformaAudioMidi::AvviaAnteprima() {
    const std::string dest = GruppoIngresso->FOutputPath->text().trimmed().toStdString();
    if (!platform::FileEsiste(dest)) {
        GruppoAscolto->Stato("Prima converti o scegli un MIDI disponibile.",
                             "Convert first or choose an available MIDI file.");
        return;
    }
    // This test must precede the one for an existing WAV, which would start a paused preview at 0
    // instead of at FPosizioneAnteprima.
    if (GruppoAscolto->FAnteprimaInPausa && platform::FileEsiste(GruppoAscolto->FWavAnteprima)) {
        GruppoAscolto->AvviaRiproduzione(GruppoAscolto->FPosizioneAnteprima);
        return;
    }
    if (GruppoAscolto->FPlayerAnteprima.InEsecuzione()) return;
    // A WAV still present counts as up to date. That holds as long as option changes clear the
    // preview first, as AggiornaCanaliInAnteprima does before it calls this method.
    if (platform::FileEsiste(GruppoAscolto->FWavAnteprima)) {
        GruppoAscolto->AvviaRiproduzione(0);
        return;
    }
    const std::string soundFont = SoundFontAnteprima(*GruppoOpzioni);
    if (soundFont.empty()) {
        GruppoAscolto->Stato("Seleziona un SoundFont SF2 nella scheda Sintesi audio.",
                             "Select an SF2 SoundFont in the Audio rendering tab.");
        return;
    }
    const std::string fluidsynth = RisolviPercorsoEseguibile("", "fluidsynth");
    if (!platform::FileEsiste(fluidsynth)) {
        GruppoAscolto->Stato("FluidSynth non è disponibile. Installa o configura il motore audio.",
                             "FluidSynth is unavailable. Install or configure the audio engine.");
        return;
    }
    // On a restart, AggiornaCanaliInAnteprima has already set FPosizioneRiavvio and
    // FAvviaDopoRender, so they are kept and the request is used up here. A plain press of Play
    // starts from 0 and plays after the render. PulisciAnteprima must leave FPosizioneRiavvio
    // alone, because it is read further down.
    if (GruppoAscolto->FRiavvioPendente) {
        GruppoAscolto->FRiavvioPendente = false;
    } else {
        GruppoAscolto->FPosizioneRiavvio = 0;
        GruppoAscolto->FAvviaDopoRender = true;
    }
    GruppoAscolto->PulisciAnteprima();
    GruppoAscolto->FFirmaBilanciamento.clear();
    GruppoAscolto->FCurveArchi = {};
    if (!PreparaMidiAnteprima(*GruppoAscolto, *GruppoIngresso, *GruppoCanali, *GruppoOpzioni, dest)) return;
    const double durata = LeggiDurataAudio(GruppoIngresso->FAudioPath->text().trimmed().toStdString());
    // The length comes from the recording, not from the MIDI, and is at least 1, so the clamp
    // below has a valid range even for a duration of 0. A restart at 200 in a preview of length
    // 180 becomes 180.
    GruppoAscolto->FDurataAnteprima = std::max<int32_t>(1, static_cast<int32_t>(platform::Arrotonda(durata)));
    GruppoAscolto->FPosizioneAnteprima =
        std::clamp(GruppoAscolto->FPosizioneRiavvio, 0, GruppoAscolto->FDurataAnteprima);
    GruppoAscolto->MuoviTimeline(GruppoAscolto->FPosizioneAnteprima);
    GruppoAscolto->FTimeline->setEnabled(false);
    GruppoAscolto->FAnteprima->setEnabled(false);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->FStop->setEnabled(true);
    GruppoAscolto->Stato("Preparazione del preascolto MIDI…", "Preparing MIDI preview…");
    // -F renders into the WAV file instead of the sound card; -n and -i leave out MIDI input and
    // the interactive shell, so the process ends by itself when the song is done.
    const TComandoRender comando{fluidsynth,
                                 {"-F", GruppoAscolto->FWavAnteprima, "-n", "-i", "-r", "44100", "-g", "0.8", soundFont,
                                  GruppoAscolto->FMidiAnteprima}};
    // The prepared MIDI is examined, not dest, so the choice of renderer takes the exclusions and
    // corrections just applied into account.
    if (HaBatteriaEArchi(GruppoAscolto->FMidiAnteprima)) {
        AnteprimaBilanciata(*this, comando);
        return;
    }
    GruppoAscolto->FRenderAnteprima = std::make_unique<platform::Processo>();
    platform::OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;
    if (!GruppoAscolto->FRenderAnteprima->Avvia(comando.Eseguibile, comando.Parametri, opzioni)) {
        // The error text is copied before PulisciAnteprima, so the message does not depend on the
        // process object surviving the cleanup.
        const std::string errore = GruppoAscolto->FRenderAnteprima->Errore();
        GruppoAscolto->PulisciAnteprima();
        GruppoAscolto->FStatus->setText(QString::fromStdString(
            TestoLingua("Impossibile avviare FluidSynth: ", "Could not start FluidSynth: ") + errore));
        return;
    }
    // The method returns while FluidSynth is still rendering; the timer takes over from here.
    GruppoAscolto->FTimerAnteprima->start();
}

void TFormTrasformaAudioMidi::StopAnteprima() {
    // The balanced render is still on the call stack when this press is handled, so its files
    // cannot be cleared yet. Raising the flag lets the renderer leave at its next check, and
    // AnteprimaBilanciata does the ending; the button is disabled because a second press would add
    // nothing.
    if (GruppoAscolto->FBilanciamentoInCorso) {
        GruppoAscolto->FAnnullaBilanciamento = true;
        GruppoAscolto->Stato("Annullamento del render audio in corso…", "Cancelling the audio render…");
        GruppoAscolto->FStop->setEnabled(false);
        return;
    }
    GruppoAscolto->PulisciAnteprima();
    if (platform::FileEsiste(GruppoIngresso->FOutputPath->text().trimmed().toStdString()))
        GruppoAscolto->FAnteprima->setEnabled(true);
    GruppoAscolto->Stato("Preascolto fermato. Premi Ascolta per ripartire dall’inizio.",
                         "Preview stopped. Press Play to restart from the beginning.");
}

void TFormTrasformaAudioMidi::SeekAnteprima(int x) {
    // The drag flag is still needed to decide whether x moves the timeline, so it is lowered after
    // that and before the new position is applied. Without a drag, the position already on the
    // timeline is applied.
    if (GruppoAscolto->FTrascinaTimeline) GruppoAscolto->ImpostaTimelineDaX(x);
    GruppoAscolto->FTrascinaTimeline = false;
    GruppoAscolto->ApplicaSpostamentoAnteprima();
}
