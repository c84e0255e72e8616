#include "ai/qt/inventa_audio.h"

#include <QCloseEvent>

#include "services/lingua_avvio.h"
#include "services/operazioni_in_corso.h"
#include "platform/qt/tema.h"

TFormInventaAudio::TFormInventaAudio(QWidget* proprietario) : QWidget(proprietario) {
    setObjectName(QStringLiteral("FormInventaAudio"));
    RegistraFinestraOperazioni(foInventaAudio, [this] { return OperazioneInCorso(); });
    setWindowTitle(QString::fromStdString(TestoLingua("Inventa da audio IA", "Invent from audio AI")));
    resize(Sc(960), Sc(700));
    TemaApplicaGenerico(this);
}

TFormInventaAudio::~TFormInventaAudio() { TogliFinestraOperazioni(foInventaAudio); }

void TFormInventaAudio::ControllaPesiAvvio(int) {}

bool TFormInventaAudio::ChiusuraControllata() {
    if (!OperazioneInCorso()) return true;
    AvvisaOperazioneInCorso();
    return false;
}

void TFormInventaAudio::closeEvent(QCloseEvent* evento) {
    if (!ChiusuraControllata()) {
        evento->ignore();
        return;
    }
    if (OnClose) OnClose(this);
    evento->accept();
}
