#include "lyrics/qt/velisto.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>

#include "services/aiuto.h"
#include "services/lingua_avvio.h"
#include "services/messaggi.h"
#include "services/operazioni_in_corso.h"
#include "platform/qt/tema.h"

TFvelisto* FVelisto = nullptr;

TFvelisto::TFvelisto(QWidget* genitore)
    : QWidget(genitore), PopupMenu1(new QMenu(this)), AiutoMenu(new QAction(this)) {
    FormCreate();
}

TFvelisto::~TFvelisto() {
    TogliFinestraOperazioni(foVelisto);
    if (FVelisto == this) FVelisto = nullptr;
}

void TFvelisto::FormCreate() {
    setObjectName(QStringLiteral("FVelisto"));
    RegistraFinestraOperazioni(foVelisto, [this] { return OperazioneInCorso(); });
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AiutoMenu->setObjectName(QStringLiteral("AiutoMenu"));
    PopupMenu1->addAction(AiutoMenu);
    connect(AiutoMenu, &QAction::triggered, this, [this] { AiutoClick(); });
    resize(Sc(1000), Sc(720));
    TemaApplicaGenerico(this);
    AggiornaTestiForm();
}

bool TFvelisto::ChiusuraControllata() {
    if (!OperazioneInCorso()) return true;
    AvvisaOperazioneInCorso();
    return false;
}

void TFvelisto::AggiornaTestiForm() {
    setWindowTitle(
        QString::fromStdString(TestoLingua("Velisto Sincronizzato (mp4)", "Create Synchronized Video (mp4)")));
    AiutoMenu->setText(QString::fromStdString(GetLocString("rsMenuAiuto")));
}

void TFvelisto::closeEvent(QCloseEvent* evento) {
    if (ChiusuraControllata()) {
        evento->accept();
    } else {
        evento->ignore();
    }
}

void TFvelisto::contextMenuEvent(QContextMenuEvent* evento) { PopupMenu1->exec(evento->globalPos()); }

void TFvelisto::AiutoClick() { ApriHelp("velisto.html", ""); }
