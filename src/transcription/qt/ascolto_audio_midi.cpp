/*
 * Plays the rendered preview with an external ffplay process and shows its progress on a
 * hand-drawn timeline. FPosizioneAnteprima is the second playback starts or resumes from,
 * FPosizioneTimeline the second on screen; a seek copies the second into the first.
 * AggiornaAnteprima polls first the render, then the player, and a finished render passes through
 * AnteprimaPronta, which plays or waits paused. PulisciAnteprima brings processes, files,
 * positions and buttons back to the empty state.
 */
#include "transcription/qt/ascolto_audio_midi.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "pipeline/motore_zero_bilanciato.h"
#include "platform/arrotonda.h"
#include "platform/file_semplici.h"
#include "services/lingua_avvio.h"
#include "services/percorsi_programmi.h"
#include "transcription/qt/costruzione_audio_midi.h"

using namespace audio_midi;

TAscoltoAudioMidi::TAscoltoAudioMidi(QWidget* finestra) : QGroupBox(finestra) {
    setObjectName(QStringLiteral("GruppoAscolto"));
    setGeometry(Sc(24), Sc(307), Sc(360), Sc(429));
    TemaGruppo(this, TemaBg);
    LblAnteprima = CreaEtichetta(this, "LblAnteprima", 16, 26, 328, 58);
    ColoreTesto(LblAnteprima, TemaMut);
    FAnteprima = CreaBottone(this, "FAnteprima", 16, 98, 112, 34);
    FPause = CreaBottone(this, "FPause", 138, 98, 92, 34);
    FStop = CreaBottone(this, "FStop", 240, 98, 92, 34);
    FTimeline = Crea<QWidget>(this, "FTimeline", 16, 146, 328, 40);
    // Disabled until a preview is ready: TimelineMouseDown ignores a disabled timeline, and
    // TimelinePaint draws it grey.
    FTimeline->setEnabled(false);
    FStatus = CreaEtichetta(this, "FStatus", 16, 224, 328, 48);
    ColoreTesto(FStatus, TemaMut);
    // Only configured here; AvviaRiproduzione starts it.
    FTimerAnteprima = new QTimer(this);
    FTimerAnteprima->setInterval(250);
}

void TAscoltoAudioMidi::FermaPlayer() { FPlayerAnteprima.Ferma(kAttesaFermaMs); }

void TAscoltoAudioMidi::ImpostaPosizioneTimeline(int32_t secondo) {
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires; with no
    // preview the position is 0.
    FPosizioneTimeline = std::clamp(secondo, 0, std::max(0, FDurataAnteprima));
    FTimeline->update();
}

void TAscoltoAudioMidi::MuoviTimeline(int32_t secondo) {
    // Marks a move made by the code, so that ApplicaSpostamentoAnteprima does not take it for a
    // seek by the user.
    FAggiornandoTimeline = true;
    ImpostaPosizioneTimeline(secondo);
    FAggiornandoTimeline = false;
}

// Turns a pixel into a second. At width 328 the margin is 10 and the usable span 308, so x = 164
// in a 200-second preview gives 200 * 154 / 308 = 100. Points in the left margin give 0, those in
// the right margin the full duration.
void TAscoltoAudioMidi::ImpostaTimelineDaX(int x) {
    if (FDurataAnteprima <= 0) return;
    const int margine = std::min(10, FTimeline->width() / 8);
    int utile = FTimeline->width() - 2 * margine;
    if (utile <= 0) utile = 1;
    const int scostamento = std::max(0, x - margine);
    ImpostaPosizioneTimeline(
        static_cast<int32_t>(platform::Arrotonda(FDurataAnteprima * double(std::min(utile, scostamento)) / utile)));
}

void TAscoltoAudioMidi::Stato(const std::string& italiano, const std::string& inglese) {
    FStatus->setText(QString::fromStdString(TestoLingua(italiano, inglese)));
}

void TAscoltoAudioMidi::AvviaRiproduzione(int32_t secondo) {
    if (!platform::FileEsiste(FWavAnteprima)) return;
    const std::string ffplay = RisolviPercorsoEseguibile("", "ffplay");
    if (!platform::FileEsiste(ffplay)) {
        Stato("ffplay non è disponibile per il preascolto.", "ffplay is unavailable for preview.");
        return;
    }
    // The old player ends before the new one starts, so two never sound together. This comes after
    // the ffplay check, so a missing program leaves the current playback alone.
    FermaPlayer();
    // Without -autoexit ffplay stays alive at the end of the audio, and AggiornaAnteprima would
    // not see playback finish.
    std::vector<std::string> argomenti = {"-nodisp", "-autoexit", "-loglevel", "quiet"};
    if (secondo > 0) argomenti.insert(argomenti.end(), {"-ss", std::to_string(secondo)});
    argomenti.push_back(FWavAnteprima);
    if (!FPlayerAnteprima.Avvia(ffplay, argomenti, int64_t{secondo} * 1000)) {
        const std::string errore = FPlayerAnteprima.Errore();
        FAnteprima->setEnabled(true);
        FPause->setEnabled(false);
        FStatus->setText(QString::fromStdString(
            TestoLingua("Impossibile avviare la riproduzione: ", "Could not start playback: ") + errore));
        return;
    }
    // Base second to which PausaAnteprima and AggiornaAnteprima add the player's elapsed time.
    FPosizioneAnteprima = secondo;
    FAnteprimaInPausa = false;
    FTimeline->setEnabled(true);
    MuoviTimeline(secondo);
    FAnteprima->setEnabled(false);
    FPause->setEnabled(true);
    FStop->setEnabled(true);
    Stato("Riproduzione del MIDI in corso.", "Playing MIDI preview.");
    FTimerAnteprima->start();
}

// Pausing ends the ffplay process and keeps only the second reached; resuming means a new player
// started there. Start second 30 with 12700 ms elapsed gives 42, capped at the duration.
void TAscoltoAudioMidi::PausaAnteprima() {
    if (!FPlayerAnteprima.Presente()) return;
    const auto trascorsi = static_cast<int32_t>(FPlayerAnteprima.TrascorsiMs() / 1000);
    FPosizioneAnteprima = std::min(FDurataAnteprima, FPosizioneAnteprima + trascorsi);
    FTimerAnteprima->stop();
    FermaPlayer();
    FAnteprimaInPausa = true;
    MuoviTimeline(FPosizioneAnteprima);
    FAnteprima->setEnabled(true);
    FStop->setEnabled(true);
    FPause->setEnabled(false);
    Stato("Riproduzione in pausa.", "Playback paused.");
}

// One tick of the preview timer. While a render object exists the player is not looked at.
void TAscoltoAudioMidi::AggiornaAnteprima() {
    if (FRenderAnteprima) {
        if (FRenderAnteprima->InEsecuzione()) return;
        // Read before reset() destroys the process object that holds it.
        const int codice = FRenderAnteprima->CodiceUscita();
        FRenderAnteprima.reset();
        if (codice != 0 || !platform::FileEsiste(FWavAnteprima)) {
            PulisciAnteprima();
            Stato("FluidSynth non è riuscito a creare l’audio MIDI.", "FluidSynth could not render the MIDI audio.");
            return;
        }
        AnteprimaPronta("Anteprima aggiornata e in pausa. Premi Ascolta per riprendere.",
                        "Preview updated and paused. Press Play to resume.");
        return;
    }
    if (!FPlayerAnteprima.Presente()) return;
    if (FPlayerAnteprima.InEsecuzione()) {
        const auto trascorsi = static_cast<int32_t>(FPlayerAnteprima.TrascorsiMs() / 1000);
        // During a drag the thumb stays with the mouse; a tick would otherwise pull it back to the
        // playing second.
        if (!FTrascinaTimeline) MuoviTimeline(std::min(FPosizioneAnteprima + trascorsi, FDurataAnteprima));
        return;
    }
    // The player is present but no longer running, so the audio reached its end by itself.
    FPlayerAnteprima.Ferma();
    FPosizioneAnteprima = FPosizioneTimeline;
    FAnteprimaInPausa = false;
    FTimerAnteprima->stop();
    FAnteprima->setEnabled(true);
    FPause->setEnabled(false);
    FStop->setEnabled(false);
    if (FDurataAnteprima > 0) {
        // The thumb rests at the end while the stored start returns to 0.
        MuoviTimeline(FDurataAnteprima);
        FPosizioneAnteprima = 0;
    }
    Stato("Riproduzione terminata. Puoi riascoltare o spostarti nel brano.",
          "Playback finished. You can replay or seek through the song.");
}

// A seek while playing restarts the player at the new second. While paused it only moves the
// resume point, and after playback has finished it starts playing at once. Moves made by the code,
// a missing WAV and a running render are ignored.
void TAscoltoAudioMidi::ApplicaSpostamentoAnteprima() {
    if (FAggiornandoTimeline || !platform::FileEsiste(FWavAnteprima) || FRenderAnteprima) return;
    FPosizioneAnteprima = FPosizioneTimeline;
    if (FPlayerAnteprima.InEsecuzione()) {
        AvviaRiproduzione(FPosizioneAnteprima);
    } else if (FAnteprimaInPausa) {
        FAnteprima->setEnabled(true);
        FStop->setEnabled(true);
        FPause->setEnabled(false);
    } else {
        AvviaRiproduzione(FPosizioneAnteprima);
    }
}

void TAscoltoAudioMidi::PulisciAnteprima() {
    FTimerAnteprima->stop();
    FermaPlayer();
    // fluidsynth is stopped and waited for, so that it writes nothing into the folder after
    // the folder is gone.
    if (FRenderAnteprima && FRenderAnteprima->InEsecuzione()) FRenderAnteprima->Ferma(kAttesaFermaMs);
    FRenderAnteprima.reset();
    if (!FCartellaAnteprima.empty()) {
        platform::Elimina(FMidiAnteprima);
        platform::Elimina(FWavAnteprima);
        std::error_code errore;
        // Removes the folder only when it is empty, hence after its two files; the error_code form
        // reports a failure without throwing.
        std::filesystem::remove(FCartellaAnteprima, errore);
    }
    FCartellaAnteprima.clear();
    FMidiAnteprima.clear();
    FWavAnteprima.clear();
    FPosizioneAnteprima = 0;
    FDurataAnteprima = 0;
    FAnteprimaInPausa = false;
    FTrascinaTimeline = false;
    // Comes after the duration is cleared and repaints the empty bar.
    MuoviTimeline(0);
    FTimeline->setEnabled(false);
    FAnteprima->setEnabled(false);
    FPause->setEnabled(false);
    FStop->setEnabled(false);
}

void TAscoltoAudioMidi::BilanciaArchiAnteprima(const std::vector<std::string>& stem) {
    // The callback below pumps the event queue, timer events included, so the timer is stopped to
    // keep AggiornaAnteprima out of the balancing.
    FTimerAnteprima->stop();
    Stato("Allineo gli archi alla batteria (100% / picchi 110%)…", "Balancing strings to drums (100% / 110% peaks)…");
    // The callback keeps the window alive and is also the way to cancel: an event handled inside
    // it can set FAnnullaBilanciamento, and the exception then breaks off the work.
    const std::string testo = BilanciaStemArchi(stem, FMidiAnteprima, FCurveArchi, [this] {
        PompaBilanciamentoAnteprima();
        if (FAnnullaBilanciamento) throw EBilanciamentoAnnullato("Bilanciamento annullato");
    });
    FStatus->setText(QString::fromStdString(testo));
}

void TAscoltoAudioMidi::PompaBilanciamentoAnteprima() {
    // An event handler that leads back here returns at once instead of nesting another
    // processEvents.
    if (FPompaAttiva) return;
    FPompaAttiva = true;
    try {
        QCoreApplication::processEvents();
    } catch (...) {
        // Without this reset an exception would leave the flag set, and every later call would
        // return without handling events.
        FPompaAttiva = false;
        throw;
    }
    FPompaAttiva = false;
}

void TAscoltoAudioMidi::FineAnteprimaBilanciata() {
    if (FAnnullaBilanciamento) {
        FAnnullaBilanciamento = false;
        PulisciAnteprima();
        // PulisciAnteprima has just disabled Play; it is enabled again after a cancel.
        FAnteprima->setEnabled(true);
        return;
    }
    if (!platform::FileEsiste(FWavAnteprima)) {
        FAnteprima->setEnabled(true);
        FPause->setEnabled(false);
        FStop->setEnabled(false);
        return;
    }
    AnteprimaPronta("Anteprima bilanciata e in pausa. Premi Ascolta per riprendere.",
                    "Balanced preview is paused. Press Play to resume.");
}

// Common end of the plain and the balanced render. FAvviaDopoRender is a one-time request: it is
// cleared before playback starts, so the next render stays paused unless asked again.
void TAscoltoAudioMidi::AnteprimaPronta(const std::string& inPausaIt, const std::string& inPausaEn) {
    FTimeline->setEnabled(true);
    if (FAvviaDopoRender) {
        FAvviaDopoRender = false;
        AvviaRiproduzione(FPosizioneAnteprima);
        return;
    }
    FAnteprimaInPausa = true;
    FAnteprima->setEnabled(true);
    FStop->setEnabled(true);
    FPause->setEnabled(false);
    MuoviTimeline(FPosizioneAnteprima);
    Stato(inPausaIt, inPausaEn);
}

void TAscoltoAudioMidi::TimelinePaint() {
    QPainter pittore(FTimeline);
    const int w = FTimeline->width();
    const int y = FTimeline->height() / 2;
    pittore.fillRect(FTimeline->rect(), Qt::white);
    const int sinistra = 10;
    // Keeps the bar at least one pixel long in a very narrow widget.
    const int destra = w < 21 ? 11 : w - 10;
    const QColor colore = FTimeline->isEnabled() ? TemaAcc : QColor(192, 192, 192);
    pittore.setPen(QPen(QColor(192, 192, 192), 4));
    pittore.drawLine(sinistra, y, destra, y);
    int x = sinistra;
    if (FDurataAnteprima > 0) {
        // The share played, held between 0 and 1. At width 328 the bar runs from 10 to 318, so
        // half gives x = 10 + 154 = 164, the same pixel ImpostaTimelineDaX maps to half the
        // duration.
        const double quota = std::min(FDurataAnteprima, std::max(0, FPosizioneTimeline)) / double(FDurataAnteprima);
        x = sinistra + static_cast<int>(platform::Arrotonda((destra - sinistra) * quota));
    }
    pittore.setPen(QPen(colore, 4));
    pittore.drawLine(sinistra, y, x, y);
    pittore.setBrush(colore);
    pittore.drawEllipse(QRect(x - 7, y - 7, 14, 14));
}

void TAscoltoAudioMidi::TimelineMouseDown(int x) {
    if (!FTimeline->isEnabled()) return;
    // Opens the drag: TimelineMouseMove follows the pointer only while this is set.
    FTrascinaTimeline = true;
    ImpostaTimelineDaX(x);
}

void TAscoltoAudioMidi::TimelineMouseMove(int x) {
    if (FTrascinaTimeline) ImpostaTimelineDaX(x);
}
