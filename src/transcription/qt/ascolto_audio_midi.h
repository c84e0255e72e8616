#pragma once
#include <QGroupBox>

class QLabel;

namespace platform {
class Pannello;
}

// The quick preview block of the audio-to-MIDI window: play, pause and stop, the clickable
// timeline and the status line.
class TAscoltoAudioMidi : public QGroupBox {
public:
    explicit TAscoltoAudioMidi(QWidget* finestra);

    QLabel* LblAnteprima;
    platform::Pannello* FAnteprima;
    platform::Pannello* FPause;
    platform::Pannello* FStop;
    QWidget* FTimeline;
    QLabel* FStatus;
};
