#include "lyrics/qt/dalventolyr.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QMenu>

#include "services/aiuto.h"
#include "services/messaggi.h"
#include "services/operazioni_in_corso.h"
#include "platform/qt/tema.h"

TFdalventolyr* FDalventolyr = nullptr;

TFdalventolyr::TFdalventolyr(QWidget* genitore)
    : QWidget(genitore), PopupMenu1(new QMenu(this)), AiutoMenu(new QAction(this)) {
    FormCreate();
}

TFdalventolyr::~TFdalventolyr() {
    TogliFinestraOperazioni(foDalventolyr);
    if (FDalventolyr == this) FDalventolyr = nullptr;
}

void TFdalventolyr::FormCreate() {
    setObjectName(QStringLiteral("FDalventolyr"));
    RegistraFinestraOperazioni(foDalventolyr, [this] { return OperazioneInCorso(); });
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AiutoMenu->setObjectName(QStringLiteral("AiutoMenu"));
    PopupMenu1->addAction(AiutoMenu);
    connect(AiutoMenu, &QAction::triggered, this, [this] { AiutoClick(); });
    setWindowTitle(QStringLiteral("Dalvento Lyrics"));
    resize(974, 736);
    TemaApplicaGenerico(this);
    AggiornaTestiForm();
}

bool TFdalventolyr::ChiusuraControllata() {
    if (!OperazioneInCorso()) return true;
    AvvisaOperazioneInCorso();
    return false;
}

void TFdalventolyr::AggiornaTestiForm() { AiutoMenu->setText(QString::fromStdString(GetLocString("rsMenuAiuto"))); }

void TFdalventolyr::closeEvent(QCloseEvent* evento) {
    if (ChiusuraControllata()) {
        evento->accept();
    } else {
        evento->ignore();
    }
}

void TFdalventolyr::contextMenuEvent(QContextMenuEvent* evento) { PopupMenu1->exec(evento->globalPos()); }

void TFdalventolyr::AiutoClick() { ApriHelp("sincronizza.html", ""); }
