#pragma once
#include <QGroupBox>
#include <array>

#include "transcription/impostazioni_audio_midi.h"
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
    // Fills the lists; the window calls it once its handlers are wired.
    void RiempiListe();

    // The tabs: one chosen by its label, the labels coloured by which is shown and spread
    // over the width of the pages.
    void SelezionaScheda(int pagina);
    void AggiornaStileSchede();
    void RiallineaSchede();

    // Each variant list is enabled by its switch.
    void AggiornaControlliVariante();
    TVociVarianti VociVarianti() const;
    // The variant switches and lists with the corrections the channel block keeps.
    TOpzioniVarianti LeggiOpzioniVarianti(const std::array<bool, kNumCorrezioniMidi>& correzioni) const;
    // Shows the variant switches and lists; the corrections are the caller's.
    void MostraOpzioniVarianti(const TOpzioniVarianti& opzioni);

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
