#include "ai/qt/ascolto_inventa.h"

#include "ai/qt/controlli_inventa.h"
#include "platform/file_semplici.h"

TAscoltoInventa::TAscoltoInventa(QWidget* genitore, std::function<void(const QString&)> stato,
                                 std::function<void()> cambiato)
    : QWidget(genitore), stato_(std::move(stato)), cambiato_(std::move(cambiato)) {
    setObjectName(QStringLiteral("BarraAscolto"));
    setGeometry(Sc(680), Sc(510), Sc(288), Sc(30));
    FBtnPlay = CreaPulsanteInventa(this, "FBtnPlay", 0, 0, 92, 30);
    FBtnPausa = CreaPulsanteInventa(this, "FBtnPausa", 98, 0, 92, 30);
    FBtnStop = CreaPulsanteInventa(this, "FBtnStop", 196, 0, 92, 30);
}

void TAscoltoInventa::AggiornaLingua() {
    FBtnPlay->ImpostaCaption(QStringLiteral("Play"));
    FBtnPausa->ImpostaCaption(QL("Pausa", "Pause"));
    FBtnStop->ImpostaCaption(QStringLiteral("Stop"));
}

void TAscoltoInventa::AggiornaPulsanti(const std::string& file) {
    const platform::StatoLettore stato = FAscolto.Stato();
    ImpostaPulsanteInventa(FBtnPlay, stato != platform::StatoLettore::InRiproduzione && platform::FileEsiste(file),
                           false);
    ImpostaPulsanteInventa(FBtnPausa, stato == platform::StatoLettore::InRiproduzione, false);
    ImpostaPulsanteInventa(FBtnStop, stato != platform::StatoLettore::Fermo, false);
}

void TAscoltoInventa::Avvia(const std::string& file) {
    if (FAscolto.Stato() == platform::StatoLettore::InPausa) {
        Sospendi(false);
        cambiato_();
        return;
    }
    if (FAscolto.Stato() == platform::StatoLettore::InRiproduzione || !platform::FileEsiste(file)) return;
    const std::string ffplay = CercaFFplayInventa();
    if (ffplay.empty()) {
        stato_(QL("ffplay non trovato: impossibile riprodurre l’audio.", "ffplay not found: cannot play the audio."));
        return;
    }
    if (!FAscolto.Avvia(ffplay, {"-nodisp", "-autoexit", "-loglevel", "quiet", file})) {
        stato_(QL("Impossibile avviare la riproduzione.", "Unable to start playback.") + "\n" + Q(FAscolto.Errore()));
        return;
    }
    cambiato_();
}

void TAscoltoInventa::Pausa() {
    if (FAscolto.Stato() != platform::StatoLettore::InRiproduzione) return;
    Sospendi(true);
    cambiato_();
}

void TAscoltoInventa::Sospendi(bool pausa) { FAscolto.Pausa(pausa); }

void TAscoltoInventa::Ferma() {
    FAscolto.Ferma();
    cambiato_();
}

void TAscoltoInventa::ControllaFine() {
    if (FAscolto.FinitoDaSolo()) Ferma();
}
