#pragma once
#include <QGroupBox>

#include "transcription/qt/dialogo_file.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;

namespace platform {
class Pannello;
}

// The options block of the audio-to-MIDI window: three tabs chosen by their labels, with the
// MIDI switches and the channel editor, the MIDI corrections, and the SoundFont with the
// passage review.
class TOpzioniAudioMidi : public QGroupBox {
public:
    explicit TOpzioniAudioMidi(QWidget* finestra);

    QLabel* LblSchedaMidi;
    QLabel* LblSchedaCorrezioni;
    QLabel* LblSchedaAudio;
    QTabWidget* Pagine;
    QWidget* SchedaMidi;
    QWidget* SchedaCorrezioni;
    QWidget* SchedaAudio;
    QLabel* LblOpzioniMidi;
    QCheckBox* FOptCanali;
    QCheckBox* FOptVolumeMidi;
    QCheckBox* FOptTonalitaMidi;
    QCheckBox* FOptProgrammaGM;
    QLabel* FLblCanaleEditor;
    QLabel* FLblProgrammaCanale;
    QComboBox* FProgrammaCanaleCombo;
    QLabel* FLblVolumeCanale;
    QLabel* FLblVolumeCanaleValore;
    QSlider* FVolumeCanaleTrack;
    QLabel* FLblTrasposizioneCanale;
    QComboBox* FTrasposizioneCanaleCombo;
    QCheckBox* FOptStileMidi;
    QComboBox* FStileMidiCombo;
    QCheckBox* FOptRiverberoMidi;
    QComboBox* FRiverberoMidiCombo;
    QCheckBox* FOptKitBatteriaMidi;
    QComboBox* FKitBatteriaCombo;
    QListWidget* FCorrezioniAvanzate;
    QLabel* LblOpzioniAudio;
    QCheckBox* FOptSoundFont;
    QLineEdit* FSf2Path;
    platform::Pannello* FSf2Browse;
    QPushButton* FBtnAnalisi;
    TDialogoFile FSf2Dialog;

private:
    void CostruisciSchedaMidi(QWidget* scheda);
    void CostruisciSchedaAudio(QWidget* scheda);
};
