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

constexpr uint64_t kAttesaFermaMs = 3000;
// The SoundFont of the preview when none is chosen (package fluid-soundfont-gm).
constexpr const char* kSoundFontRiserva = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

void Elimina(const std::string& percorso) {
    std::error_code errore;
    if (!percorso.empty()) fs::remove(percorso, errore);
}

}  // namespace

void TFormTrasformaAudioMidi::ScegliSoundFont() {
    const auto scelto = platform::DialoghiAttivi().ApriFile(FSf2Dialog.Titolo, "", FSf2Dialog.Filtri);
    if (!scelto) return;
    GruppoOpzioni->FSf2Path->setText(QString::fromStdString(*scelto));
    Stato("SoundFont selezionato per il preascolto.", "SoundFont selected for preview.");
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
        Stato("Prima converti o scegli un MIDI disponibile.", "Convert first or choose an available MIDI file.");
        return;
    }
    if (FAnteprimaInPausa && platform::FileEsiste(FWavAnteprima)) {
        AvviaRiproduzione(FPosizioneAnteprima);
        return;
    }
    if (FPlayerAnteprima.InEsecuzione()) return;
    if (platform::FileEsiste(FWavAnteprima)) {
        AvviaRiproduzione(0);
        return;
    }
    const std::string soundFont = SoundFontAnteprima();
    if (soundFont.empty()) {
        Stato("Seleziona un SoundFont SF2 nella scheda Sintesi audio.",
              "Select an SF2 SoundFont in the Audio rendering tab.");
        return;
    }
    const std::string fluidsynth = RisolviPercorsoEseguibile("", "fluidsynth");
    if (!platform::FileEsiste(fluidsynth)) {
        Stato("FluidSynth non è disponibile. Installa o configura il motore audio.",
              "FluidSynth is unavailable. Install or configure the audio engine.");
        return;
    }
    if (FRiavvioPendente) {
        FRiavvioPendente = false;
    } else {
        FPosizioneRiavvio = 0;
        FAvviaDopoRender = true;
    }
    PulisciAnteprima();
    FFirmaBilanciamento.clear();
    FCurveArchi = {};
    if (!PreparaMidiAnteprima(dest)) return;
    const double durata = LeggiDurataAudio(GruppoIngresso->FAudioPath->text().trimmed().toStdString());
    FDurataAnteprima = std::max<int32_t>(1, static_cast<int32_t>(platform::Arrotonda(durata)));
    FPosizioneAnteprima = std::clamp(FPosizioneRiavvio, 0, FDurataAnteprima);
    MuoviTimeline(FPosizioneAnteprima);
    GruppoAscolto->FTimeline->setEnabled(false);
    GruppoAscolto->FAnteprima->setEnabled(false);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->FStop->setEnabled(true);
    Stato("Preparazione del preascolto MIDI…", "Preparing MIDI preview…");
    const TComandoRender comando{
        fluidsynth, {"-F", FWavAnteprima, "-n", "-i", "-r", "44100", "-g", "0.8", soundFont, FMidiAnteprima}};
    if (HaBatteriaEArchi(FMidiAnteprima)) {
        AnteprimaBilanciata(comando);
        return;
    }
    FRenderAnteprima = std::make_unique<platform::Processo>();
    platform::OpzioniProcesso opzioni;
    opzioni.catturaUscita = false;
    if (!FRenderAnteprima->Avvia(comando.Eseguibile, comando.Parametri, opzioni)) {
        const std::string errore = FRenderAnteprima->Errore();
        PulisciAnteprima();
        GruppoAscolto->FStatus->setText(QString::fromStdString(
            TestoLingua("Impossibile avviare FluidSynth: ", "Could not start FluidSynth: ") + errore));
        return;
    }
    FTimerAnteprima->start();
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
        Stato("Per il bilanciamento archi è necessario ffmpeg, non disponibile.",
              "ffmpeg is required for string balancing but is unavailable.");
        return;
    }
    FBilanciamentoInCorso = true;
    FAnnullaBilanciamento = false;
    FTimerAnteprima->stop();
    AnteprimaBilanciataAttiva = this;
    Stato("Render dei canali per il bilanciamento archi (batteria 100%, picchi 110%)…",
          "Rendering channels for string balancing (drums 100%, peaks 110%)…");
    std::string riferimento;
    try {
        RenderizzaZeroBilanciato(comando, "", ffmpeg, -1, BilanciaStemAnteprima, PompaAnteprimaBilanciata,
                                 AnteprimaBilanciataInterrotta, riferimento, NumeroCoreFisici(), "");
    } catch (const EBilanciamentoAnnullato&) {
        Stato("Render del preascolto annullato.", "Preview rendering cancelled.");
    } catch (const std::exception& errore) {
        GruppoAscolto->FStatus->setText(QString::fromStdString(
            TestoLingua("Errore nel bilanciamento del preascolto: ", "Preview balancing error: ") + errore.what()));
        PulisciAnteprima();
    }
    AnteprimaBilanciataAttiva = nullptr;
    FBilanciamentoInCorso = false;
    Elimina(riferimento);
    FineAnteprimaBilanciata();
}

void TFormTrasformaAudioMidi::FineAnteprimaBilanciata() {
    if (FAnnullaBilanciamento) {
        FAnnullaBilanciamento = false;
        PulisciAnteprima();
        GruppoAscolto->FAnteprima->setEnabled(true);
        return;
    }
    if (!platform::FileEsiste(FWavAnteprima)) {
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
    if (FAvviaDopoRender) {
        FAvviaDopoRender = false;
        AvviaRiproduzione(FPosizioneAnteprima);
        return;
    }
    FAnteprimaInPausa = true;
    GruppoAscolto->FAnteprima->setEnabled(true);
    GruppoAscolto->FStop->setEnabled(true);
    GruppoAscolto->FPause->setEnabled(false);
    MuoviTimeline(FPosizioneAnteprima);
    Stato(inPausaIt, inPausaEn);
}

void TFormTrasformaAudioMidi::PompaBilanciamentoAnteprima() {
    if (FPompaAttiva) return;
    FPompaAttiva = true;
    try {
        QCoreApplication::processEvents();
    } catch (...) {
        FPompaAttiva = false;
        throw;
    }
    FPompaAttiva = false;
}

void TFormTrasformaAudioMidi::BilanciaArchiAnteprima(const std::vector<std::string>& stem) {
    FTimerAnteprima->stop();
    Stato("Allineo gli archi alla batteria (100% / picchi 110%)…", "Balancing strings to drums (100% / 110% peaks)…");
    const std::string testo = BilanciaStemArchi(stem, FMidiAnteprima, FCurveArchi, [this] {
        PompaBilanciamentoAnteprima();
        if (FAnnullaBilanciamento) throw EBilanciamentoAnnullato("Bilanciamento annullato");
    });
    FFirmaBilanciamento = FirmaBilanciamento();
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
    for (int i = 0; i < GruppoCanali->FCanali->count() && i < static_cast<int>(FCanaliUsati.size()); ++i) {
        const int32_t c = FCanaliUsati[i];
        testo += "|" + std::to_string(c) + ":" + b(GruppoCanali->FCanali->item(i)->checkState() == Qt::Checked) + ":" +
                 std::to_string(FVolumeCanale[c]) + ":" + std::to_string(FTrasposizioneCanale[c]) + ":" +
                 std::to_string(FProgrammaCanale[c]);
    }
    for (bool c : FCorrezioni) testo += "|" + b(c);
    return FirmaBilanciamentoMidi(GruppoIngresso->FOutputPath->text().trimmed().toStdString(), testo);
}

bool TFormTrasformaAudioMidi::PreparaMidiAnteprima(const std::string& dest) {
    try {
        FCartellaAnteprima = platform::NuovaCartellaTemporanea("zor_midi_preview_");
    } catch (const std::exception&) {
        PulisciAnteprima();
        Stato("Non è possibile creare i file temporanei per il preascolto.",
              "Could not create temporary files for preview.");
        return false;
    }
    FMidiAnteprima = FCartellaAnteprima + "preview.mid";
    FWavAnteprima = FCartellaAnteprima + "preview.wav";
    const std::vector<int32_t> esclusi = CanaliEsclusi();
    int32_t silenziate = 0;
    std::error_code errore;
    const bool pronto = esclusi.empty() ? fs::copy_file(dest, FMidiAnteprima, errore)
                                        : SilenziaCanaliMidi(dest, FMidiAnteprima, esclusi, silenziate);
    if (!pronto) {
        PulisciAnteprima();
        Stato("Non è stato possibile preparare la selezione dei canali per l’ascolto.",
              "Could not prepare the selected channels for preview.");
        return false;
    }
    if (OpzioniMidiAttive()) {
        std::string copia;
        int32_t scartate = 0;
        if (CreaMidiVariante(FMidiAnteprima, OpzioniVariante(), copia, scartate) && copia != FMidiAnteprima) {
            Elimina(FMidiAnteprima);
            FMidiAnteprima = copia;
        }
    }
    return true;
}

void TFormTrasformaAudioMidi::AggiornaAnteprima() {
    if (FRenderAnteprima) {
        if (FRenderAnteprima->InEsecuzione()) return;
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
        if (!FTrascinaTimeline) MuoviTimeline(std::min(FPosizioneAnteprima + trascorsi, FDurataAnteprima));
        return;
    }
    FPlayerAnteprima.Ferma();
    FPosizioneAnteprima = FPosizioneTimeline;
    FAnteprimaInPausa = false;
    FTimerAnteprima->stop();
    GruppoAscolto->FAnteprima->setEnabled(true);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->FStop->setEnabled(false);
    if (FDurataAnteprima > 0) {
        MuoviTimeline(FDurataAnteprima);
        FPosizioneAnteprima = 0;
    }
    Stato("Riproduzione terminata. Puoi riascoltare o spostarti nel brano.",
          "Playback finished. You can replay or seek through the song.");
}

void TFormTrasformaAudioMidi::FermaPlayer() { FPlayerAnteprima.Ferma(kAttesaFermaMs); }

void TFormTrasformaAudioMidi::AvviaRiproduzione(int32_t secondo) {
    if (!platform::FileEsiste(FWavAnteprima)) return;
    const std::string ffplay = RisolviPercorsoEseguibile("", "ffplay");
    if (!platform::FileEsiste(ffplay)) {
        Stato("ffplay non è disponibile per il preascolto.", "ffplay is unavailable for preview.");
        return;
    }
    FermaPlayer();
    std::vector<std::string> argomenti = {"-nodisp", "-autoexit", "-loglevel", "quiet"};
    if (secondo > 0) argomenti.insert(argomenti.end(), {"-ss", std::to_string(secondo)});
    argomenti.push_back(FWavAnteprima);
    if (!FPlayerAnteprima.Avvia(ffplay, argomenti, int64_t{secondo} * 1000)) {
        const std::string errore = FPlayerAnteprima.Errore();
        GruppoAscolto->FAnteprima->setEnabled(true);
        GruppoAscolto->FPause->setEnabled(false);
        GruppoAscolto->FStatus->setText(QString::fromStdString(
            TestoLingua("Impossibile avviare la riproduzione: ", "Could not start playback: ") + errore));
        return;
    }
    FPosizioneAnteprima = secondo;
    FAnteprimaInPausa = false;
    GruppoAscolto->FTimeline->setEnabled(true);
    MuoviTimeline(secondo);
    GruppoAscolto->FAnteprima->setEnabled(false);
    GruppoAscolto->FPause->setEnabled(true);
    GruppoAscolto->FStop->setEnabled(true);
    Stato("Riproduzione del MIDI in corso.", "Playing MIDI preview.");
    FTimerAnteprima->start();
}

void TFormTrasformaAudioMidi::PausaAnteprima() {
    if (!FPlayerAnteprima.Presente()) return;
    const auto trascorsi = static_cast<int32_t>(FPlayerAnteprima.TrascorsiMs() / 1000);
    FPosizioneAnteprima = std::min(FDurataAnteprima, FPosizioneAnteprima + trascorsi);
    FTimerAnteprima->stop();
    FermaPlayer();
    FAnteprimaInPausa = true;
    MuoviTimeline(FPosizioneAnteprima);
    GruppoAscolto->FAnteprima->setEnabled(true);
    GruppoAscolto->FStop->setEnabled(true);
    GruppoAscolto->FPause->setEnabled(false);
    Stato("Riproduzione in pausa.", "Playback paused.");
}

void TFormTrasformaAudioMidi::StopAnteprima() {
    if (FBilanciamentoInCorso) {
        FAnnullaBilanciamento = true;
        Stato("Annullamento del render audio in corso…", "Cancelling the audio render…");
        GruppoAscolto->FStop->setEnabled(false);
        return;
    }
    PulisciAnteprima();
    if (platform::FileEsiste(GruppoIngresso->FOutputPath->text().trimmed().toStdString()))
        GruppoAscolto->FAnteprima->setEnabled(true);
    Stato("Preascolto fermato. Premi Ascolta per ripartire dall’inizio.",
          "Preview stopped. Press Play to restart from the beginning.");
}

void TFormTrasformaAudioMidi::ImpostaPosizioneTimeline(int32_t secondo) {
    FPosizioneTimeline = std::clamp(secondo, 0, std::max(0, FDurataAnteprima));
    GruppoAscolto->FTimeline->update();
}

void TFormTrasformaAudioMidi::MuoviTimeline(int32_t secondo) {
    FAggiornandoTimeline = true;
    ImpostaPosizioneTimeline(secondo);
    FAggiornandoTimeline = false;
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
    if (FDurataAnteprima > 0) {
        const double quota = std::min(FDurataAnteprima, std::max(0, FPosizioneTimeline)) / double(FDurataAnteprima);
        x = sinistra + static_cast<int>(platform::Arrotonda((destra - sinistra) * quota));
    }
    pittore.setPen(QPen(colore, 4));
    pittore.drawLine(sinistra, y, x, y);
    pittore.setBrush(colore);
    pittore.drawEllipse(QRect(x - 7, y - 7, 14, 14));
}

void TFormTrasformaAudioMidi::ImpostaTimelineDaX(int x) {
    if (FDurataAnteprima <= 0) return;
    const int margine = std::min(10, GruppoAscolto->FTimeline->width() / 8);
    int utile = GruppoAscolto->FTimeline->width() - 2 * margine;
    if (utile <= 0) utile = 1;
    const int scostamento = std::max(0, x - margine);
    ImpostaPosizioneTimeline(
        static_cast<int32_t>(platform::Arrotonda(FDurataAnteprima * double(std::min(utile, scostamento)) / utile)));
}

void TFormTrasformaAudioMidi::TimelineMouseDown(int x) {
    if (!GruppoAscolto->FTimeline->isEnabled()) return;
    FTrascinaTimeline = true;
    ImpostaTimelineDaX(x);
}

void TFormTrasformaAudioMidi::TimelineMouseMove(int x) {
    if (FTrascinaTimeline) ImpostaTimelineDaX(x);
}

void TFormTrasformaAudioMidi::SeekAnteprima(int x) {
    if (FTrascinaTimeline) ImpostaTimelineDaX(x);
    FTrascinaTimeline = false;
    ApplicaSpostamentoAnteprima();
}

void TFormTrasformaAudioMidi::ApplicaSpostamentoAnteprima() {
    if (FAggiornandoTimeline || !platform::FileEsiste(FWavAnteprima) || FRenderAnteprima) return;
    FPosizioneAnteprima = FPosizioneTimeline;
    if (FPlayerAnteprima.InEsecuzione()) {
        AvviaRiproduzione(FPosizioneAnteprima);
    } else if (FAnteprimaInPausa) {
        GruppoAscolto->FAnteprima->setEnabled(true);
        GruppoAscolto->FStop->setEnabled(true);
        GruppoAscolto->FPause->setEnabled(false);
    } else {
        AvviaRiproduzione(FPosizioneAnteprima);
    }
}

void TFormTrasformaAudioMidi::PulisciAnteprima() {
    FTimerAnteprima->stop();
    FermaPlayer();
    // fluidsynth is stopped and waited for, so that it writes nothing into the folder after
    // the folder is gone.
    if (FRenderAnteprima && FRenderAnteprima->InEsecuzione()) FRenderAnteprima->Ferma(kAttesaFermaMs);
    FRenderAnteprima.reset();
    if (!FCartellaAnteprima.empty()) {
        Elimina(FMidiAnteprima);
        Elimina(FWavAnteprima);
        std::error_code errore;
        fs::remove(FCartellaAnteprima, errore);
    }
    FCartellaAnteprima.clear();
    FMidiAnteprima.clear();
    FWavAnteprima.clear();
    FPosizioneAnteprima = 0;
    FDurataAnteprima = 0;
    FAnteprimaInPausa = false;
    FTrascinaTimeline = false;
    MuoviTimeline(0);
    GruppoAscolto->FTimeline->setEnabled(false);
    GruppoAscolto->FAnteprima->setEnabled(false);
    GruppoAscolto->FPause->setEnabled(false);
    GruppoAscolto->FStop->setEnabled(false);
}
