#pragma once
#include <QGroupBox>
#include <cstdint>
#include <string>

#include "transcription/qt/dialogo_file.h"

class QLabel;
class QLineEdit;
class QTimer;
class TNotarelSetupWorker;
class TNotarelWorker;

namespace platform {
class Pannello;
}

// The input and output block of the audio-to-MIDI window: the recording, the destination MIDI
// file, the time left and the convert, cancel and close buttons.
class TIngressoAudioMidi : public QGroupBox {
public:
    explicit TIngressoAudioMidi(QWidget* finestra);
    // Convert is enabled for an existing recording and a destination while nothing runs; the
    // folder opens once the MIDI file exists and no conversion runs.
    void AggiornaStato();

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

    // Conversion state.
    TNotarelWorker* FWorker = nullptr;
    TNotarelSetupWorker* FWorkerSetup = nullptr;
    double FDurataAudio = 0;
    double FStimaSecondi = 0;
    // The run times the engine alone (it was installed before): only then is its time the speed.
    bool FMisuraVelocita = false;
    uint64_t FInizioTick = 0;
    std::string FInizioConversione;

    TDialogoFile FOpenDialog;
    TDialogoFile FOutputDialog;
    QTimer* FTimerTempoResiduo;
};
