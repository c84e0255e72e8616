#pragma once
#include <QGroupBox>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
// timeline and the status line, and the rendered preview it plays.
class TAscoltoAudioMidi : public QGroupBox {
public:
    explicit TAscoltoAudioMidi(QWidget* finestra);
    void FermaPlayer();
    void ImpostaPosizioneTimeline(int32_t secondo);
    void MuoviTimeline(int32_t secondo);
    void ImpostaTimelineDaX(int x);
    void Stato(const std::string& italiano, const std::string& inglese);

    // Plays the rendered preview from `secondo`, pauses it, and follows the render and the
    // player on the preview timer.
    void AvviaRiproduzione(int32_t secondo);
    void PausaAnteprima();
    void AggiornaAnteprima();
    // Moves playback to the second the timeline was dragged to.
    void ApplicaSpostamentoAnteprima();
    // Stops the render and the player and removes the preview's folder.
    void PulisciAnteprima();

    // The balanced render's steps: the string stems matched to the drums, the UI kept
    // responsive while it runs, and its end.
    void BilanciaArchiAnteprima(const std::vector<std::string>& stem);
    void PompaBilanciamentoAnteprima();
    void FineAnteprimaBilanciata();

    // The timeline drawn and dragged, through the window's event filter.
    void TimelinePaint();
    void TimelineMouseDown(int x);
    void TimelineMouseMove(int x);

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

private:
    void AnteprimaPronta(const std::string& inPausaIt, const std::string& inPausaEn);
};
