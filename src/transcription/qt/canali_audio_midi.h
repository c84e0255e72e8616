#pragma once
#include <QGroupBox>

class QLabel;
class QListWidget;
class QPushButton;

// The block of the audio-to-MIDI window that lists the channels found in the result, each
// with its check, and saves the corrected copy.
class TCanaliAudioMidi : public QGroupBox {
public:
    explicit TCanaliAudioMidi(QWidget* finestra);

    QLabel* LblCanali;
    QListWidget* FCanali;
    QPushButton* FSalvaMute;
};
