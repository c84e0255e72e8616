#include "lyrics/qt/revisione_testi.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "lyrics/qt/controlli_testi.h"
#include "platform/dialoghi.h"
#include "platform/qt/apertura_finestra.h"
#include "services/lingua.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

bool Inglese() { return GetLanguage() == langEN; }

}  // namespace

TFRevisioneTesti::TFRevisioneTesti(QWidget* proprietario)
    : QDialog(proprietario),
      Header(Nominato(new QWidget(this), "Header")),
      Info(Nominato(new QLabel(Header), "Info")),
      Righe(Nominato(new QListWidget(this), "Righe")),
      Footer(Nominato(new QWidget(this), "Footer")),
      Conteggio(Nominato(new QLabel(Footer), "Conteggio")),
      BtnTutte(Nominato(new QPushButton(QStringLiteral("Includi tutte"), Footer), "BtnTutte")),
      BtnTogli(Nominato(new QPushButton(QStringLiteral("Escludi selezionate"), Footer), "BtnTogli")),
      BtnAnnulla(Nominato(new QPushButton(QStringLiteral("Annulla"), Footer), "BtnAnnulla")),
      BtnContinua(Nominato(new QPushButton(QStringLiteral("Applica"), Footer), "BtnContinua")) {
    setObjectName(QStringLiteral("TFRevisioneTesti"));
    platform::ApriNelloSchermo(this);
    setWindowTitle(QStringLiteral("Rivedi i testi del video"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(920, 600);
    setMinimumSize(780, 420);
    Header->setFixedHeight(60);
    Info->setWordWrap(true);
    Info->setText(QStringLiteral(
        "Togli la spunta alle righe da escludere dal video. Testo originale e tempi restano invariati."));
    auto* intestazione = new QVBoxLayout(Header);
    intestazione->addWidget(Info);
    Righe->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Footer->setFixedHeight(86);
    auto* piede = new QHBoxLayout(Footer);
    piede->addWidget(Conteggio);
    piede->addWidget(BtnTutte);
    piede->addWidget(BtnTogli);
    piede->addStretch();
    piede->addWidget(BtnAnnulla);
    piede->addWidget(BtnContinua);
    auto* principale = new QVBoxLayout(this);
    principale->addWidget(Header);
    principale->addWidget(Righe, 1);
    principale->addWidget(Footer);
    BtnAnnulla->setShortcut(Qt::Key_Escape);
    connect(BtnTutte, &QPushButton::clicked, this, platform::Protetto([this] { TutteClick(); }));
    connect(BtnTogli, &QPushButton::clicked, this, platform::Protetto([this] { TogliClick(); }));
    connect(BtnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnContinua, &QPushButton::clicked, this, platform::Protetto([this] { ContinuaClick(); }));
    connect(Righe, &QListWidget::itemChanged, this, platform::Protetto([this] { AggiornaConteggio(); }));
}

void TFRevisioneTesti::AggiornaConteggio() {
    int spuntate = 0;
    for (int i = 0; i < Righe->count(); ++i) spuntate += Righe->item(i)->checkState() == Qt::Checked ? 1 : 0;
    Conteggio->setText(Inglese() ? QStringLiteral("%1 of %2 lines included").arg(spuntate).arg(Righe->count())
                                 : QStringLiteral("%1 righe incluse su %2").arg(spuntate).arg(Righe->count()));
}

void TFRevisioneTesti::TutteClick() {
    for (int i = 0; i < Righe->count(); ++i) Righe->item(i)->setCheckState(Qt::Checked);
    AggiornaConteggio();
}

void TFRevisioneTesti::TogliClick() {
    for (QListWidgetItem* voce : Righe->selectedItems()) voce->setCheckState(Qt::Unchecked);
    AggiornaConteggio();
}

void TFRevisioneTesti::ContinuaClick() {
    for (int i = 0; i < Righe->count(); ++i) {
        if (Righe->item(i)->checkState() == Qt::Checked) {
            accept();
            return;
        }
    }
    platform::MostraMessaggio(Inglese() ? "Include at least one lyric line, or cancel."
                                        : "Mantieni almeno una riga di testo, oppure annulla.");
}

bool RivediTestiVideo(std::vector<std::string>& testi, const std::vector<std::string>& tempi, TRigheVideo& righe,
                      const std::string& nomeAudio) {
    TRigheVideo fresche = PreparaRigheVideo(testi);
    RiprendiScelte(fresche, righe);
    TFRevisioneTesti dialogo(QApplication::activeWindow());
    if (Inglese()) {
        dialogo.setWindowTitle(QStringLiteral("Review video lyrics"));
        dialogo.Info->setText(
            QStringLiteral("Uncheck lines to exclude from the video. Original text and timing stay unchanged."));
        dialogo.BtnTutte->setText(QStringLiteral("Include all"));
        dialogo.BtnTogli->setText(QStringLiteral("Exclude selected"));
        dialogo.BtnAnnulla->setText(QStringLiteral("Cancel"));
        dialogo.BtnContinua->setText(QStringLiteral("Apply"));
    }
    dialogo.setWindowTitle(dialogo.windowTitle() + QStringLiteral(" - ") + QString::fromStdString(nomeAudio));
    for (const TRigaVideo& r : fresche) {
        const size_t i = static_cast<size_t>(r.Indice);
        const std::string testo = (i < tempi.size() ? tempi[i] + "  " : std::string()) + r.Testo;
        auto* voce = new QListWidgetItem(QString::fromStdString(testo), dialogo.Righe);
        voce->setFlags(voce->flags() | Qt::ItemIsUserCheckable);
        voce->setCheckState(r.Inclusa ? Qt::Checked : Qt::Unchecked);
        voce->setSizeHint(QSize(0, 24));
    }
    dialogo.AggiornaConteggio();
    if (dialogo.exec() != QDialog::Accepted) return false;
    for (size_t i = 0; i < fresche.size(); ++i)
        fresche[i].Inclusa = dialogo.Righe->item(static_cast<int>(i))->checkState() == Qt::Checked;
    righe = fresche;
    FiltraRigheVideo(fresche, testi, static_cast<int32_t>(testi.size()));
    return true;
}
