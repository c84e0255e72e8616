#include "transcription/qt/opzioni_audio_midi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include "transcription/qt/costruzione_audio_midi.h"

using namespace audio_midi;

TOpzioniAudioMidi::TOpzioniAudioMidi(QWidget* finestra) : QGroupBox(finestra) {
    setObjectName(QStringLiteral("GruppoOpzioni"));
    setGeometry(Sc(676), Sc(82), Sc(340), Sc(654));
    LblSchedaMidi = Crea<QLabel>(this, "LblSchedaMidi", 12, 24, 96, 42);
    LblSchedaCorrezioni = Crea<QLabel>(this, "LblSchedaCorrezioni", 114, 24, 96, 42);
    LblSchedaAudio = Crea<QLabel>(this, "LblSchedaAudio", 216, 24, 96, 42);
    for (QLabel* l : {LblSchedaMidi, LblSchedaCorrezioni, LblSchedaAudio}) {
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        l->setAutoFillBackground(true);
        l->setCursor(Qt::PointingHandCursor);
    }
    Pagine = Crea<QTabWidget>(this, "Pagine", 12, 78, 316, 578);
    Pagine->tabBar()->hide();
    SchedaMidi = new QWidget;
    SchedaMidi->setObjectName(QStringLiteral("SchedaMidi"));
    SchedaCorrezioni = new QWidget;
    SchedaCorrezioni->setObjectName(QStringLiteral("SchedaCorrezioni"));
    SchedaAudio = new QWidget;
    SchedaAudio->setObjectName(QStringLiteral("SchedaAudio"));
    Pagine->addTab(SchedaMidi, QString());
    Pagine->addTab(SchedaCorrezioni, QString());
    Pagine->addTab(SchedaAudio, QString());
    CostruisciSchedaMidi(SchedaMidi);
    FCorrezioniAvanzate = Crea<QListWidget>(SchedaCorrezioni, "FCorrezioniAvanzate", 8, 8, 292, 550);
    CostruisciSchedaAudio(SchedaAudio);
}

void TOpzioniAudioMidi::CostruisciSchedaMidi(QWidget* s) {
    LblOpzioniMidi = CreaEtichetta(s, "LblOpzioniMidi", 12, 8, 276, 56);
    FOptCanali = Crea<QCheckBox>(s, "FOptCanali", 12, 68, 276, 24);
    FOptCanali->setChecked(true);
    FOptVolumeMidi = Crea<QCheckBox>(s, "FOptVolumeMidi", 12, 96, 276, 24);
    FOptTonalitaMidi = Crea<QCheckBox>(s, "FOptTonalitaMidi", 12, 124, 276, 24);
    FOptProgrammaGM = Crea<QCheckBox>(s, "FOptProgrammaGM", 12, 152, 276, 24);
    FLblCanaleEditor = CreaEtichetta(s, "FLblCanaleEditor", 12, 210, 276, 20);
    QFont grassetto = FLblCanaleEditor->font();
    grassetto.setBold(true);
    FLblCanaleEditor->setFont(grassetto);
    FLblProgrammaCanale = CreaEtichetta(s, "FLblProgrammaCanale", 12, 234, 276, 20);
    FProgrammaCanaleCombo = Crea<QComboBox>(s, "FProgrammaCanaleCombo", 12, 254, 276, 28);
    FLblVolumeCanale = CreaEtichetta(s, "FLblVolumeCanale", 12, 288, 200, 20);
    FLblVolumeCanaleValore = CreaEtichetta(s, "FLblVolumeCanaleValore", 228, 288, 60, 20);
    FLblVolumeCanaleValore->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLblVolumeCanaleValore->setText(QStringLiteral("100%"));
    FVolumeCanaleTrack = Crea<QSlider>(s, "FVolumeCanaleTrack", 12, 308, 276, 40);
    FVolumeCanaleTrack->setOrientation(Qt::Horizontal);
    FLblTrasposizioneCanale = CreaEtichetta(s, "FLblTrasposizioneCanale", 12, 354, 276, 20);
    FTrasposizioneCanaleCombo = Crea<QComboBox>(s, "FTrasposizioneCanaleCombo", 12, 374, 276, 28);
    FOptStileMidi = Crea<QCheckBox>(s, "FOptStileMidi", 12, 410, 112, 26);
    FStileMidiCombo = Crea<QComboBox>(s, "FStileMidiCombo", 128, 410, 160, 26);
    FOptRiverberoMidi = Crea<QCheckBox>(s, "FOptRiverberoMidi", 12, 446, 112, 26);
    FRiverberoMidiCombo = Crea<QComboBox>(s, "FRiverberoMidiCombo", 128, 446, 160, 26);
    FOptKitBatteriaMidi = Crea<QCheckBox>(s, "FOptKitBatteriaMidi", 12, 482, 112, 26);
    FKitBatteriaCombo = Crea<QComboBox>(s, "FKitBatteriaCombo", 128, 482, 160, 26);
    for (QWidget* w :
         std::initializer_list<QWidget*>{FProgrammaCanaleCombo, FVolumeCanaleTrack, FTrasposizioneCanaleCombo}) {
        w->setEnabled(false);
    }
}

void TOpzioniAudioMidi::CostruisciSchedaAudio(QWidget* s) {
    LblOpzioniAudio = CreaEtichetta(s, "LblOpzioniAudio", 12, 8, 276, 48);
    FOptSoundFont = Crea<QCheckBox>(s, "FOptSoundFont", 12, 60, 276, 24);
    FOptSoundFont->setChecked(true);
    FSf2Path = Crea<QLineEdit>(s, "FSf2Path", 12, 88, 190, 28);
    FSf2Path->setReadOnly(true);
    FSf2Browse = CreaBottone(s, "FSf2Browse", 210, 88, 78, 28);
    FBtnAnalisi = Crea<QPushButton>(s, "FBtnAnalisi", 12, 270, 276, 36);
}
