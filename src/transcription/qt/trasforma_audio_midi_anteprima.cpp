// The quick preview of the audio-to-MIDI window: the corrected preview MIDI rendered by
// fluidsynth into a folder of its own, played by ffplay, with a timeline to pause and seek.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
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
#include "platform/qt/tema.h"
#include "platform/tempo.h"
#include "services/lingua_avvio.h"
#include "services/percorsi_programmi.h"
#include "transcription/bilanciamento_archi.h"
#include "transcription/qt/ascolto_audio_midi.h"
#include "transcription/qt/canali_audio_midi.h"
#include "transcription/qt/ingresso_audio_midi.h"
#include "transcription/qt/opzioni_audio_midi.h"
#include "transcription/qt/trasforma_audio_midi.h"

namespace fs = std::filesystem;

namespace {

// The SoundFont of the preview when none is chosen (package fluid-soundfont-gm).
constexpr const char* kSoundFontRiserva = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

void Elimina(const std::string& percorso) {
    std::error_code errore;
    if (!percorso.empty()) fs::remove(percorso, errore);
}

}  // namespace

void TFormTrasformaAudioMidi::ScegliSoundFont() {
    const auto scelto =
        platform::DialoghiAttivi().ApriFile(GruppoOpzioni->FSf2Dialog.Titolo, "", GruppoOpzioni->FSf2Dialog.Filtri);
    if (!scelto) return;
    GruppoOpzioni->FSf2Path->setText(QString::fromStdString(*scelto));
    GruppoAscolto->Stato("SoundFont selezionato per il preascolto.", "SoundFont selected for preview.");
}

std::string TFormTrasformaAudioMidi::SoundFontAnteprima() {
    const std::string scelto = GruppoOpzioni->FSf2Path->text().trimmed().toStdString();
    if (GruppoOpzioni->FOptSoundFont->isChecked() && platform::FileEsiste(scelto)) return scelto;
    if (!platform::FileEsiste(kSoundFontRiserva)) return "";
    GruppoOpzioni->FSf2Path->setText(QString::fromLatin1(kSoundFontRiserva));
    return kSoundFontRiserva;
}

void TFormTrasformaAudioMidi::AvviaAnteprima() {
    const std::string dest = GruppoIngresso->FOutputPath->text().trimmed().toStdString();
    if (!platform::FileEsiste(dest)) {
        GruppoAscolto->Stato("Prima converti o scegli un MIDI disponibile.",
                             "Convert first or choose an available MIDI file.");
        return;
    }
    if (GruppoAscolto->FAnteprimaInPausa && platform::FileEsiste(GruppoAscolto->FWavAnteprima)) {
        AvviaRiproduzione(GruppoAscolto->FPosizioneAnteprima);
        return;
    }
    if (GruppoAscolto->FPlayerAnteprima.InEsecuzione()) return;
    if (platform::FileEsiste(GruppoAscolto->FWavAnteprima)) {
        AvviaRiproduzione(0);
        return;
    }
    const std::string soundFont = SoundFontAnteprima();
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
    if (GruppoAscolto->FRiavvioPendente) {
        GruppoAscolto->FRiavvioPendente = false;
    } else {
        GruppoAscolto->FPosizioneRiavvio = 0;
        GruppoAscolto->FAvviaDopoRender = true;
    }
    PulisciAnteprima();
    GruppoAscolto->FFirmaBilanciamento.clear();
    GruppoAscolto->FCurveArchi = {};
    if (!PreparaMidiAnteprima(dest)) return;
    const double durata = LeggiDurataAudio(GruppoIngresso->FAudioPath->text().trimmed().toStdString());
    GruppoAscolto->FDurataAnteprima = std::max<int32_t>(1, static_cast<int32_t>(platform::Arrotonda(durata)));
    GruppoAscolto->FPosizioneAnteprima =
        std::clamp(GruppoAscolto->FPosizioneRiavvio, 0, GruppoAscolto->FDurataAnteprima);
    GruppoAscolto->MuoviTimeline(GruppoAscolto->FPosizioneAnteprima);
    GruppoAscolto->FTimeline->setEnabled(false);
    GruppoAscolto->FAnteprima->setEnabled(false);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->FStop->setEnabled(true);
    GruppoAscolto->Stato("Preparazione del preascolto MIDI…", "Preparing MIDI preview…");
    const TComandoRender comando{fluidsynth,
                                 {"-F", GruppoAscolto->FWavAnteprima, "-n", "-i", "-r", "44100", "-g", "0.8", soundFont,
                                  GruppoAscolto->FMidiAnteprima}};
    if (HaBatteriaEArchi(GruppoAscolto->FMidiAnteprima)) {
        AnteprimaBilanciata(comando);
        return;
    }
    GruppoAscolto->FRenderAnteprima = std::make_unique<platform::Processo>();
    platform::OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;
    if (!GruppoAscolto->FRenderAnteprima->Avvia(comando.Eseguibile, comando.Parametri, opzioni)) {
        const std::string errore = GruppoAscolto->FRenderAnteprima->Errore();
        PulisciAnteprima();
        GruppoAscolto->FStatus->setText(QString::fromStdString(
            TestoLingua("Impossibile avviare FluidSynth: ", "Could not start FluidSynth: ") + errore));
        return;
    }
    GruppoAscolto->FTimerAnteprima->start();
}

namespace {

// The window whose balanced render runs; the renderer's callbacks reach it only through this.
TFormTrasformaAudioMidi* AnteprimaBilanciataAttiva = nullptr;

void BilanciaStemAnteprima(const std::vector<std::string>& stem) {
    if (AnteprimaBilanciataAttiva != nullptr) AnteprimaBilanciataAttiva->BilanciaArchiAnteprima(stem);
}

void PompaAnteprimaBilanciata() {
    if (AnteprimaBilanciataAttiva != nullptr) AnteprimaBilanciataAttiva->PompaBilanciamentoAnteprima();
}

bool AnteprimaBilanciataInterrotta() {
    return AnteprimaBilanciataAttiva == nullptr || !AnteprimaBilanciataAttiva->BilanciamentoAnteprimaContinua();
}

}  // namespace

void TFormTrasformaAudioMidi::AnteprimaBilanciata(const TComandoRender& comando) {
    const std::string ffmpeg = RisolviPercorsoEseguibile("", "ffmpeg");
    if (!platform::FileEsiste(ffmpeg)) {
        GruppoAscolto->Stato("Per il bilanciamento archi è necessario ffmpeg, non disponibile.",
                             "ffmpeg is required for string balancing but is unavailable.");
        return;
    }
    GruppoAscolto->FBilanciamentoInCorso = true;
    GruppoAscolto->FAnnullaBilanciamento = false;
    GruppoAscolto->FTimerAnteprima->stop();
    AnteprimaBilanciataAttiva = this;
    GruppoAscolto->Stato("Render dei canali per il bilanciamento archi (batteria 100%, picchi 110%)…",
                         "Rendering channels for string balancing (drums 100%, peaks 110%)…");
    std::string riferimento;
    try {
        RenderizzaZeroBilanciato(comando, "", ffmpeg, -1, BilanciaStemAnteprima, PompaAnteprimaBilanciata,
                                 AnteprimaBilanciataInterrotta, riferimento, NumeroCoreFisici(), "");
    } catch (const EBilanciamentoAnnullato&) {
        GruppoAscolto->Stato("Render del preascolto annullato.", "Preview rendering cancelled.");
    } catch (const std::exception& errore) {
        GruppoAscolto->FStatus->setText(QString::fromStdString(
            TestoLingua("Errore nel bilanciamento del preascolto: ", "Preview balancing error: ") + errore.what()));
        PulisciAnteprima();
    }
    AnteprimaBilanciataAttiva = nullptr;
    GruppoAscolto->FBilanciamentoInCorso = false;
    Elimina(riferimento);
    FineAnteprimaBilanciata();
}

void TFormTrasformaAudioMidi::FineAnteprimaBilanciata() {
    if (GruppoAscolto->FAnnullaBilanciamento) {
        GruppoAscolto->FAnnullaBilanciamento = false;
        PulisciAnteprima();
        GruppoAscolto->FAnteprima->setEnabled(true);
        return;
    }
    if (!platform::FileEsiste(GruppoAscolto->FWavAnteprima)) {
        GruppoAscolto->FAnteprima->setEnabled(true);
        GruppoAscolto->FPause->setEnabled(false);
        GruppoAscolto->FStop->setEnabled(false);
        return;
    }
    AnteprimaPronta("Anteprima bilanciata e in pausa. Premi Ascolta per riprendere.",
                    "Balanced preview is paused. Press Play to resume.");
}

void TFormTrasformaAudioMidi::AnteprimaPronta(const std::string& inPausaIt, const std::string& inPausaEn) {
    GruppoAscolto->FTimeline->setEnabled(true);
    if (GruppoAscolto->FAvviaDopoRender) {
        GruppoAscolto->FAvviaDopoRender = false;
        AvviaRiproduzione(GruppoAscolto->FPosizioneAnteprima);
        return;
    }
    GruppoAscolto->FAnteprimaInPausa = true;
    GruppoAscolto->FAnteprima->setEnabled(true);
    GruppoAscolto->FStop->setEnabled(true);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->MuoviTimeline(GruppoAscolto->FPosizioneAnteprima);
    GruppoAscolto->Stato(inPausaIt, inPausaEn);
}

void TFormTrasformaAudioMidi::PompaBilanciamentoAnteprima() {
    if (GruppoAscolto->FPompaAttiva) return;
    GruppoAscolto->FPompaAttiva = true;
    try {
        QCoreApplication::processEvents();
    } catch (...) {
        GruppoAscolto->FPompaAttiva = false;
        throw;
    }
    GruppoAscolto->FPompaAttiva = false;
}

void TFormTrasformaAudioMidi::BilanciaArchiAnteprima(const std::vector<std::string>& stem) {
    GruppoAscolto->FTimerAnteprima->stop();
    GruppoAscolto->Stato("Allineo gli archi alla batteria (100% / picchi 110%)…",
                         "Balancing strings to drums (100% / 110% peaks)…");
    const std::string testo =
        BilanciaStemArchi(stem, GruppoAscolto->FMidiAnteprima, GruppoAscolto->FCurveArchi, [this] {
            PompaBilanciamentoAnteprima();
            if (GruppoAscolto->FAnnullaBilanciamento) throw EBilanciamentoAnnullato("Bilanciamento annullato");
        });
    GruppoAscolto->FFirmaBilanciamento = FirmaBilanciamento();
    GruppoAscolto->FStatus->setText(QString::fromStdString(testo));
}

std::string TFormTrasformaAudioMidi::FirmaBilanciamento() const {
    const auto b = [](bool v) { return std::string(v ? "1" : "0"); };
    std::string testo =
        platform::PercorsoCompleto(GruppoOpzioni->FSf2Path->text().trimmed().toStdString()) + "|" +
        b(GruppoOpzioni->FOptCanali->isChecked()) + "|" + b(GruppoOpzioni->FOptVolumeMidi->isChecked()) + "|" +
        b(GruppoOpzioni->FOptTonalitaMidi->isChecked()) + "|" + b(GruppoOpzioni->FOptProgrammaGM->isChecked()) + "|" +
        b(GruppoOpzioni->FOptStileMidi->isChecked()) + ":" +
        std::to_string(GruppoOpzioni->FStileMidiCombo->currentIndex()) + "|" +
        b(GruppoOpzioni->FOptKitBatteriaMidi->isChecked()) + ":" +
        std::to_string(GruppoOpzioni->FKitBatteriaCombo->currentIndex()) + "|" +
        b(GruppoOpzioni->FOptRiverberoMidi->isChecked()) + ":" +
        std::to_string(GruppoOpzioni->FRiverberoMidiCombo->currentIndex());
    for (int i = 0; i < GruppoCanali->FCanali->count() && i < static_cast<int>(GruppoCanali->FCanaliUsati.size());
         ++i) {
        const int32_t c = GruppoCanali->FCanaliUsati[i];
        testo += "|" + std::to_string(c) + ":" + b(GruppoCanali->FCanali->item(i)->checkState() == Qt::Checked) + ":" +
                 std::to_string(GruppoCanali->FVolumeCanale[c]) + ":" +
                 std::to_string(GruppoCanali->FTrasposizioneCanale[c]) + ":" +
                 std::to_string(GruppoCanali->FProgrammaCanale[c]);
    }
    for (bool c : GruppoCanali->FCorrezioni) testo += "|" + b(c);
    return FirmaBilanciamentoMidi(GruppoIngresso->FOutputPath->text().trimmed().toStdString(), testo);
}

bool TFormTrasformaAudioMidi::PreparaMidiAnteprima(const std::string& dest) {
    try {
        GruppoAscolto->FCartellaAnteprima = platform::NuovaCartellaTemporanea("zor_midi_preview_");
    } catch (const std::exception&) {
        PulisciAnteprima();
        GruppoAscolto->Stato("Non è possibile creare i file temporanei per il preascolto.",
                             "Could not create temporary files for preview.");
        return false;
    }
    GruppoAscolto->FMidiAnteprima = GruppoAscolto->FCartellaAnteprima + "preview.mid";
    GruppoAscolto->FWavAnteprima = GruppoAscolto->FCartellaAnteprima + "preview.wav";
    const std::vector<int32_t> esclusi = CanaliEsclusi();
    int32_t silenziate = 0;
    std::error_code errore;
    const bool pronto = esclusi.empty() ? fs::copy_file(dest, GruppoAscolto->FMidiAnteprima, errore)
                                        : SilenziaCanaliMidi(dest, GruppoAscolto->FMidiAnteprima, esclusi, silenziate);
    if (!pronto) {
        PulisciAnteprima();
        GruppoAscolto->Stato("Non è stato possibile preparare la selezione dei canali per l’ascolto.",
                             "Could not prepare the selected channels for preview.");
        return false;
    }
    if (OpzioniMidiAttive()) {
        std::string copia;
        int32_t scartate = 0;
        if (CreaMidiVariante(GruppoAscolto->FMidiAnteprima, OpzioniVariante(), copia, scartate) &&
            copia != GruppoAscolto->FMidiAnteprima) {
            Elimina(GruppoAscolto->FMidiAnteprima);
            GruppoAscolto->FMidiAnteprima = copia;
        }
    }
    return true;
}

void TFormTrasformaAudioMidi::AggiornaAnteprima() {
    if (GruppoAscolto->FRenderAnteprima) {
        if (GruppoAscolto->FRenderAnteprima->InEsecuzione()) return;
        const int codice = GruppoAscolto->FRenderAnteprima->CodiceUscita();
        GruppoAscolto->FRenderAnteprima.reset();
        if (codice != 0 || !platform::FileEsiste(GruppoAscolto->FWavAnteprima)) {
            PulisciAnteprima();
            GruppoAscolto->Stato("FluidSynth non è riuscito a creare l’audio MIDI.",
                                 "FluidSynth could not render the MIDI audio.");
            return;
        }
        AnteprimaPronta("Anteprima aggiornata e in pausa. Premi Ascolta per riprendere.",
                        "Preview updated and paused. Press Play to resume.");
        return;
    }
    if (!GruppoAscolto->FPlayerAnteprima.Presente()) return;
    if (GruppoAscolto->FPlayerAnteprima.InEsecuzione()) {
        const auto trascorsi = static_cast<int32_t>(GruppoAscolto->FPlayerAnteprima.TrascorsiMs() / 1000);
        if (!GruppoAscolto->FTrascinaTimeline)
            GruppoAscolto->MuoviTimeline(
                std::min(GruppoAscolto->FPosizioneAnteprima + trascorsi, GruppoAscolto->FDurataAnteprima));
        return;
    }
    GruppoAscolto->FPlayerAnteprima.Ferma();
    GruppoAscolto->FPosizioneAnteprima = GruppoAscolto->FPosizioneTimeline;
    GruppoAscolto->FAnteprimaInPausa = false;
    GruppoAscolto->FTimerAnteprima->stop();
    GruppoAscolto->FAnteprima->setEnabled(true);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->FStop->setEnabled(false);
    if (GruppoAscolto->FDurataAnteprima > 0) {
        GruppoAscolto->MuoviTimeline(GruppoAscolto->FDurataAnteprima);
        GruppoAscolto->FPosizioneAnteprima = 0;
    }
    GruppoAscolto->Stato("Riproduzione terminata. Puoi riascoltare o spostarti nel brano.",
                         "Playback finished. You can replay or seek through the song.");
}

void TFormTrasformaAudioMidi::AvviaRiproduzione(int32_t secondo) {
    if (!platform::FileEsiste(GruppoAscolto->FWavAnteprima)) return;
    const std::string ffplay = RisolviPercorsoEseguibile("", "ffplay");
    if (!platform::FileEsiste(ffplay)) {
        GruppoAscolto->Stato("ffplay non è disponibile per il preascolto.", "ffplay is unavailable for preview.");
        return;
    }
    GruppoAscolto->FermaPlayer();
    std::vector<std::string> argomenti = {"-nodisp", "-autoexit", "-loglevel", "quiet"};
    if (secondo > 0) argomenti.insert(argomenti.end(), {"-ss", std::to_string(secondo)});
    argomenti.push_back(GruppoAscolto->FWavAnteprima);
    if (!GruppoAscolto->FPlayerAnteprima.Avvia(ffplay, argomenti, int64_t{secondo} * 1000)) {
        const std::string errore = GruppoAscolto->FPlayerAnteprima.Errore();
        GruppoAscolto->FAnteprima->setEnabled(true);
        GruppoAscolto->FPause->setEnabled(false);
        GruppoAscolto->FStatus->setText(QString::fromStdString(
            TestoLingua("Impossibile avviare la riproduzione: ", "Could not start playback: ") + errore));
        return;
    }
    GruppoAscolto->FPosizioneAnteprima = secondo;
    GruppoAscolto->FAnteprimaInPausa = false;
    GruppoAscolto->FTimeline->setEnabled(true);
    GruppoAscolto->MuoviTimeline(secondo);
    GruppoAscolto->FAnteprima->setEnabled(false);
    GruppoAscolto->FPause->setEnabled(true);
    GruppoAscolto->FStop->setEnabled(true);
    GruppoAscolto->Stato("Riproduzione del MIDI in corso.", "Playing MIDI preview.");
    GruppoAscolto->FTimerAnteprima->start();
}

void TFormTrasformaAudioMidi::PausaAnteprima() {
    if (!GruppoAscolto->FPlayerAnteprima.Presente()) return;
    const auto trascorsi = static_cast<int32_t>(GruppoAscolto->FPlayerAnteprima.TrascorsiMs() / 1000);
    GruppoAscolto->FPosizioneAnteprima =
        std::min(GruppoAscolto->FDurataAnteprima, GruppoAscolto->FPosizioneAnteprima + trascorsi);
    GruppoAscolto->FTimerAnteprima->stop();
    GruppoAscolto->FermaPlayer();
    GruppoAscolto->FAnteprimaInPausa = true;
    GruppoAscolto->MuoviTimeline(GruppoAscolto->FPosizioneAnteprima);
    GruppoAscolto->FAnteprima->setEnabled(true);
    GruppoAscolto->FStop->setEnabled(true);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->Stato("Riproduzione in pausa.", "Playback paused.");
}

void TFormTrasformaAudioMidi::StopAnteprima() {
    if (GruppoAscolto->FBilanciamentoInCorso) {
        GruppoAscolto->FAnnullaBilanciamento = true;
        GruppoAscolto->Stato("Annullamento del render audio in corso…", "Cancelling the audio render…");
        GruppoAscolto->FStop->setEnabled(false);
        return;
    }
    PulisciAnteprima();
    if (platform::FileEsiste(GruppoIngresso->FOutputPath->text().trimmed().toStdString()))
        GruppoAscolto->FAnteprima->setEnabled(true);
    GruppoAscolto->Stato("Preascolto fermato. Premi Ascolta per ripartire dall’inizio.",
                         "Preview stopped. Press Play to restart from the beginning.");
}

void TFormTrasformaAudioMidi::TimelinePaint() {
    QPainter pittore(GruppoAscolto->FTimeline);
    const int w = GruppoAscolto->FTimeline->width();
    const int y = GruppoAscolto->FTimeline->height() / 2;
    pittore.fillRect(GruppoAscolto->FTimeline->rect(), Qt::white);
    const int sinistra = 10;
    const int destra = w < 21 ? 11 : w - 10;
    const QColor colore = GruppoAscolto->FTimeline->isEnabled() ? TemaAcc : QColor(192, 192, 192);
    pittore.setPen(QPen(QColor(192, 192, 192), 4));
    pittore.drawLine(sinistra, y, destra, y);
    int x = sinistra;
    if (GruppoAscolto->FDurataAnteprima > 0) {
        const double quota = std::min(GruppoAscolto->FDurataAnteprima, std::max(0, GruppoAscolto->FPosizioneTimeline)) /
                             double(GruppoAscolto->FDurataAnteprima);
        x = sinistra + static_cast<int>(platform::Arrotonda((destra - sinistra) * quota));
    }
    pittore.setPen(QPen(colore, 4));
    pittore.drawLine(sinistra, y, x, y);
    pittore.setBrush(colore);
    pittore.drawEllipse(QRect(x - 7, y - 7, 14, 14));
}

void TFormTrasformaAudioMidi::TimelineMouseDown(int x) {
    if (!GruppoAscolto->FTimeline->isEnabled()) return;
    GruppoAscolto->FTrascinaTimeline = true;
    GruppoAscolto->ImpostaTimelineDaX(x);
}

void TFormTrasformaAudioMidi::TimelineMouseMove(int x) {
    if (GruppoAscolto->FTrascinaTimeline) GruppoAscolto->ImpostaTimelineDaX(x);
}

void TFormTrasformaAudioMidi::SeekAnteprima(int x) {
    if (GruppoAscolto->FTrascinaTimeline) GruppoAscolto->ImpostaTimelineDaX(x);
    GruppoAscolto->FTrascinaTimeline = false;
    ApplicaSpostamentoAnteprima();
}

void TFormTrasformaAudioMidi::ApplicaSpostamentoAnteprima() {
    if (GruppoAscolto->FAggiornandoTimeline || !platform::FileEsiste(GruppoAscolto->FWavAnteprima) ||
        GruppoAscolto->FRenderAnteprima)
        return;
    GruppoAscolto->FPosizioneAnteprima = GruppoAscolto->FPosizioneTimeline;
    if (GruppoAscolto->FPlayerAnteprima.InEsecuzione()) {
        AvviaRiproduzione(GruppoAscolto->FPosizioneAnteprima);
    } else if (GruppoAscolto->FAnteprimaInPausa) {
        GruppoAscolto->FAnteprima->setEnabled(true);
        GruppoAscolto->FStop->setEnabled(true);
        GruppoAscolto->FPause->setEnabled(false);
    } else {
        AvviaRiproduzione(GruppoAscolto->FPosizioneAnteprima);
    }
}

void TFormTrasformaAudioMidi::PulisciAnteprima() {
    GruppoAscolto->FTimerAnteprima->stop();
    GruppoAscolto->FermaPlayer();
    // fluidsynth is stopped and waited for, so that it writes nothing into the folder after
    // the folder is gone.
    if (GruppoAscolto->FRenderAnteprima && GruppoAscolto->FRenderAnteprima->InEsecuzione())
        GruppoAscolto->FRenderAnteprima->Ferma(kAttesaFermaMs);
    GruppoAscolto->FRenderAnteprima.reset();
    if (!GruppoAscolto->FCartellaAnteprima.empty()) {
        Elimina(GruppoAscolto->FMidiAnteprima);
        Elimina(GruppoAscolto->FWavAnteprima);
        std::error_code errore;
        fs::remove(GruppoAscolto->FCartellaAnteprima, errore);
    }
    GruppoAscolto->FCartellaAnteprima.clear();
    GruppoAscolto->FMidiAnteprima.clear();
    GruppoAscolto->FWavAnteprima.clear();
    GruppoAscolto->FPosizioneAnteprima = 0;
    GruppoAscolto->FDurataAnteprima = 0;
    GruppoAscolto->FAnteprimaInPausa = false;
    GruppoAscolto->FTrascinaTimeline = false;
    GruppoAscolto->MuoviTimeline(0);
    GruppoAscolto->FTimeline->setEnabled(false);
    GruppoAscolto->FAnteprima->setEnabled(false);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->FStop->setEnabled(false);
}
