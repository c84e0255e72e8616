#include "transcription/qt/ascolto_audio_midi.h"

#include <QTimer>
#include <algorithm>

#include "platform/arrotonda.h"
#include "services/lingua_avvio.h"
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

void TAscoltoAudioMidi::FermaPlayer() { FPlayerAnteprima.Ferma(kAttesaFermaMs); }

void TAscoltoAudioMidi::ImpostaPosizioneTimeline(int32_t secondo) {
    FPosizioneTimeline = std::clamp(secondo, 0, std::max(0, FDurataAnteprima));
    FTimeline->update();
}

void TAscoltoAudioMidi::MuoviTimeline(int32_t secondo) {
    FAggiornandoTimeline = true;
    ImpostaPosizioneTimeline(secondo);
    FAggiornandoTimeline = false;
}

void TAscoltoAudioMidi::ImpostaTimelineDaX(int x) {
    if (FDurataAnteprima <= 0) return;
    const int margine = std::min(10, FTimeline->width() / 8);
    int utile = FTimeline->width() - 2 * margine;
    if (utile <= 0) utile = 1;
    const int scostamento = std::max(0, x - margine);
    ImpostaPosizioneTimeline(
        static_cast<int32_t>(platform::Arrotonda(FDurataAnteprima * double(std::min(utile, scostamento)) / utile)));
}

void TAscoltoAudioMidi::Stato(const std::string& italiano, const std::string& inglese) {
    FStatus->setText(QString::fromStdString(TestoLingua(italiano, inglese)));
}
