#include "ui/opzioni.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include "services/aiuto.h"
#include "services/lingua_avvio.h"
#include "platform/qt/tema.h"

Tf_opzioni* F_opzioni = nullptr;

Tf_opzioni::Tf_opzioni(QWidget* genitore) : QWidget(genitore), PopupMenu1(new QMenu(this)), AiutoMenu(new QAction(this)) {
    FormCreate();
}

Tf_opzioni::~Tf_opzioni() {
    if (F_opzioni == this) F_opzioni = nullptr;
}

void Tf_opzioni::FormCreate() {
    setObjectName(QStringLiteral("F_opzioni"));
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AiutoMenu->setObjectName(QStringLiteral("AiutoMenu"));
    // "Aiuto" in both languages.
    AiutoMenu->setText(QStringLiteral("Aiuto"));
    PopupMenu1->addAction(AiutoMenu);
    connect(AiutoMenu, &QAction::triggered, this, [this] { AiutoClick(); });
    resize(Sc(860), Sc(640));
    AggiornaTestiForm();
    TemaApplicaGenerico(this);
}

void Tf_opzioni::AggiornaTestiForm() {
    setWindowTitle(QString::fromStdString(TestoLingua("Opzioni Selezionabili", "Selectable Options")));
}

void Tf_opzioni::contextMenuEvent(QContextMenuEvent* evento) { PopupMenu1->exec(evento->globalPos()); }

void Tf_opzioni::AiutoClick() { ApriHelp("brevinto.html", "opzioni"); }
