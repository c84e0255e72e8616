#include "transcription/qt/ascolto_audio_midi.h"

#include <QTimer>

#include "transcription/qt/costruzione_audio_midi.h"

using namespace audio_midi;

TAscoltoAudioMidi::TAscoltoAudioMidi(QWidget* finestra) : QGroupBox(finestra) {
    setObjectName(QStringLiteral("GruppoAscolto"));
    setGeometry(Sc(24), Sc(307), Sc(360), Sc(429));
    TemaGruppo(this, TemaBg);
    LblAnteprima = CreaEtichetta(this, "LblAnteprima", 16, 26, 328, 58);
    ColoreTesto(LblAnteprima, TemaMut);
    FAnteprima = CreaBottone(this, "FAnteprima", 16, 98, 112, 34);
    FPause = CreaBottone(this, "FPause", 138, 98, 92, 34);
    FStop = CreaBottone(this, "FStop", 240, 98, 92, 34);
    FTimeline = Crea<QWidget>(this, "FTimeline", 16, 146, 328, 40);
    FTimeline->setEnabled(false);
    FStatus = CreaEtichetta(this, "FStatus", 16, 224, 328, 48);
    ColoreTesto(FStatus, TemaMut);
    FTimerAnteprima = new QTimer(this);
    FTimerAnteprima->setInterval(250);
}
