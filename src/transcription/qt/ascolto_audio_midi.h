#pragma once
#include <QGroupBox>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/lettore_anteprima.h"
#include "platform/processo.h"
#include "transcription/bilanciamento_archi.h"

// How long a stopped player or render may take to end before it is killed.
inline constexpr uint64_t kAttesaFermaMs = 3000;

class QLabel;
class QTimer;

namespace platform {
class Pannello;
}

// The quick preview block of the audio-to-MIDI window: play, pause and stop, the clickable
// timeline and the status line.
class TAscoltoAudioMidi : public QGroupBox {
public:
    explicit TAscoltoAudioMidi(QWidget* finestra);
    void FermaPlayer();
    void ImpostaPosizioneTimeline(int32_t secondo);
    void MuoviTimeline(int32_t secondo);
    void ImpostaTimelineDaX(int x);
    void Stato(const std::string& italiano, const std::string& inglese);

    QLabel* LblAnteprima;
    platform::Pannello* FAnteprima;
    platform::Pannello* FPause;
    platform::Pannello* FStop;
    QWidget* FTimeline;
    QLabel* FStatus;

    // The balanced preview render; it has no road of its own yet, so it never starts.
    bool FBilanciamentoInCorso = false;
    bool FAnnullaBilanciamento = false;

    // Preview state.
    std::unique_ptr<platform::Processo> FRenderAnteprima;
    platform::LettoreAnteprima FPlayerAnteprima;
    std::string FCartellaAnteprima;
    std::string FMidiAnteprima;
    std::string FWavAnteprima;
    int32_t FPosizioneAnteprima = 0;
    int32_t FDurataAnteprima = 0;
    bool FAnteprimaInPausa = false;
    bool FAggiornandoTimeline = false;
    bool FTrascinaTimeline = false;
    int32_t FPosizioneTimeline = 0;
    bool FRiavvioPendente = false;
    int32_t FPosizioneRiavvio = 0;
    bool FAvviaDopoRender = false;
    bool FPompaAttiva = false;
    // The string balance measured by the last balanced preview.
    std::string FFirmaBilanciamento;
    TCurveArchi FCurveArchi;

    QTimer* FTimerAnteprima;
};
