#pragma once
#include <QGroupBox>

class QLabel;
class QLineEdit;

namespace platform {
class Pannello;
}

// The input and output block of the audio-to-MIDI window: the recording, the destination MIDI
// file, the time left and the convert, cancel and close buttons.
class TIngressoAudioMidi : public QGroupBox {
public:
    explicit TIngressoAudioMidi(QWidget* finestra);

    QLabel* LblAudio;
    QLineEdit* FAudioPath;
    platform::Pannello* FBtnScegli;
    QLabel* LblMidi;
    QLineEdit* FOutputPath;
    platform::Pannello* FBtnDestinazioneMidi;
    platform::Pannello* FApriCartella;
    QLabel* FTempoResiduo;
    platform::Pannello* FConverti;
    platform::Pannello* FBtnAnnulla;
    platform::Pannello* FBtnChiudi;
};
