/*
 * Lays out the recording, destination and conversion controls and decides when Convert and Open
 * folder can be used. The constructor connects no signals and starts no timer. AggiornaStato reads
 * the paths and the two worker pointers at the moment of the call, so it has to run again after
 * any of them changes.
 */
#include "transcription/qt/ingresso_audio_midi.h"

#include <QLineEdit>
#include <QTimer>

#include "platform/file_semplici.h"
#include "transcription/qt/costruzione_audio_midi.h"

using namespace audio_midi;

TIngressoAudioMidi::TIngressoAudioMidi(QWidget* finestra) : QGroupBox(finestra) {
    setObjectName(QStringLiteral("GruppoIngresso"));
    setGeometry(Sc(24), Sc(82), Sc(640), Sc(215));
    TemaGruppo(this);
    LblAudio = CreaEtichetta(this, "LblAudio", 16, 22, 480, 20);
    FAudioPath = Crea<QLineEdit>(this, "FAudioPath", 16, 44, 480, 30);
    // Not typed into, so the path changes only through code.
    FAudioPath->setReadOnly(true);
    FBtnScegli = CreaBottone(this, "FBtnScegli", 512, 44, 96, 30);
    LblMidi = CreaEtichetta(this, "LblMidi", 16, 80, 362, 20);
    FOutputPath = Crea<QLineEdit>(this, "FOutputPath", 16, 102, 362, 30);
    FOutputPath->setReadOnly(true);
    FBtnDestinazioneMidi = CreaBottone(this, "FBtnDestinazioneMidi", 386, 102, 96, 30);
    FApriCartella = CreaBottone(this, "FApriCartella", 490, 102, 112, 30);
    FTempoResiduo = CreaEtichetta(this, "FTempoResiduo", 16, 144, 248, 38);
    QFont grassetto = FTempoResiduo->font();
    grassetto.setBold(true);
    FTempoResiduo->setFont(grassetto);
    FTempoResiduo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ColoreTesto(FTempoResiduo, QColor(0, 128, 0));
    FConverti = CreaBottone(this, "FConverti", 280, 148, 132, 32);
    FBtnAnnulla = CreaBottone(this, "FBtnAnnulla", 420, 148, 104, 32);
    FBtnChiudi = CreaBottone(this, "FBtnChiudi", 532, 148, 76, 32);
    FTimerTempoResiduo = new QTimer(this);
    FTimerTempoResiduo->setInterval(1000);
}

void TIngressoAudioMidi::AggiornaStato() {
    const std::string audio = FAudioPath->text().trimmed().toStdString();
    const std::string midi = FOutputPath->text().trimmed().toStdString();
    // Either worker blocks a new conversion, the engine's setup included.
    const bool idle = FWorker == nullptr && FWorkerSetup == nullptr;
    FConverti->setEnabled(platform::FileEsiste(audio) && !midi.empty() && idle);
    // Only a conversion blocks the folder; during setup an existing MIDI file can still be
    // reached.
    FApriCartella->setEnabled(platform::FileEsiste(midi) && FWorker == nullptr);
}
