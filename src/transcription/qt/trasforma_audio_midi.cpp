#include "transcription/qt/trasforma_audio_midi.h"

#include <QCloseEvent>

#include "services/lingua_avvio.h"
#include "services/operazioni_in_corso.h"
#include "platform/qt/tema.h"

TFormTrasformaAudioMidi::TFormTrasformaAudioMidi(QWidget* proprietario) : QWidget(proprietario) {
    setObjectName(QStringLiteral("FormTrasformaAudioMidi"));
    RegistraFinestraOperazioni(foTrasformaAudioMidi, [this] { return OperazioneInCorso(); });
    setWindowTitle(QString::fromStdString(TestoLingua("Trasforma Audio/MIDI", "Convert Audio to MIDI")));
    resize(Sc(960), Sc(700));
    TemaApplicaGenerico(this);
}

TFormTrasformaAudioMidi::~TFormTrasformaAudioMidi() { TogliFinestraOperazioni(foTrasformaAudioMidi); }

bool TFormTrasformaAudioMidi::ChiusuraControllata() {
    if (!OperazioneInCorso()) return true;
    AvvisaOperazioneInCorso();
    return false;
}

void TFormTrasformaAudioMidi::closeEvent(QCloseEvent* evento) {
    if (!ChiusuraControllata()) {
        evento->ignore();
        return;
    }
    if (OnClose) OnClose(this);
    evento->accept();
}
