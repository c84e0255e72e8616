#pragma once
#include <QGroupBox>
#include <array>
#include <cstdint>
#include <vector>

#include "transcription/qt/dialogo_file.h"

#include "transcription/impostazioni_audio_midi.h"

class QLabel;
class QListWidget;
class QPushButton;

// The block of the audio-to-MIDI window that lists the channels found in the result, each
// with its check, and saves the corrected copy.
class TCanaliAudioMidi : public QGroupBox {
public:
    explicit TCanaliAudioMidi(QWidget* finestra);
    int RigaSelezionata() const;
    // The channels left out of the preview and the copy: unchecked rows when
    // `escludiNonSelezionati`, and channels at volume 0 when `volumeMidi`.
    std::vector<int32_t> CanaliEsclusi(bool escludiNonSelezionati, bool volumeMidi) const;
    // Spreads the label, the list and the button over the block's width.
    void RiallineaCanali();

    QLabel* LblCanali;
    QListWidget* FCanali;
    QPushButton* FSalvaMute;

    // Channel editor state; channels 0-15, 9 the drums.
    std::vector<int32_t> FCanaliUsati;
    std::array<int32_t, 16> FProgrammaCanale{};
    std::array<int32_t, 16> FProgrammaOriginale{};
    std::array<int32_t, 16> FVolumeCanale{};
    std::array<int32_t, 16> FTrasposizioneCanale{};
    std::array<bool, kNumCorrezioniMidi> FCorrezioni{};
    int32_t FSecondoReport = -1;

    TDialogoFile FSaveDialog;
};
