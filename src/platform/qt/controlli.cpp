#include "platform/qt/controlli.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QToolButton>

#include <algorithm>

#include "platform/qt/chiamate_accodate.h"

namespace platform {
namespace {

constexpr const char* kProprietaTag = "Tag";

// Holds a control's mouse events and turns the widget set's events into them.
class FiltroEventiMouse final : public QObject {
public:
    explicit FiltroEventiMouse(QWidget* controllo) : QObject(controllo), controllo_(controllo) {
        controllo->installEventFilter(this);
    }

    EventiMouse eventi;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (oggetto != controllo_) return false;
        switch (evento->type()) {
            case QEvent::MouseButtonRelease: {
                auto* mouse = static_cast<QMouseEvent*>(evento);
                if (mouse->button() == Qt::LeftButton && controllo_->rect().contains(mouse->position().toPoint()) &&
                    eventi.OnClick) {
                    const auto gestore = eventi.OnClick;  // the handler may replace the events
                    GestisciErrori([&] { gestore(controllo_); });
                    return true;
                }
                break;
            }
            case QEvent::Enter:
                if (eventi.OnMouseEnter) GestisciErrori([this] { eventi.OnMouseEnter(controllo_); });
                break;
            case QEvent::Leave:
                if (eventi.OnMouseLeave) GestisciErrori([this] { eventi.OnMouseLeave(controllo_); });
                break;
            default:
                break;
        }
        return false;
    }

private:
    QWidget* controllo_;
};

FiltroEventiMouse* FiltroDi(const QWidget* controllo) {
    for (QObject* figlio : controllo->children()) {
        if (auto* filtro = dynamic_cast<FiltroEventiMouse*>(figlio)) return filtro;
    }
    return nullptr;
}

// Holds a control's whole text and shows as much of it as fits, again at every resize.
class TestoIntero final : public QObject {
public:
    explicit TestoIntero(QWidget* controllo) : QObject(controllo), controllo_(controllo) {
        controllo->installEventFilter(this);
    }

    void Imposta(const QString& testo, const QString& suggerimento) {
        testo_ = testo;
        suggerimento_ = suggerimento;
        Applica();
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (oggetto == controllo_ && (evento->type() == QEvent::Resize || evento->type() == QEvent::FontChange ||
                                      evento->type() == QEvent::StyleChange))
            Applica();
        return false;
    }

private:
    // The width the control draws its text in.
    int Spazio() const {
        if (const auto* etichetta = qobject_cast<const QLabel*>(controllo_))
            return etichetta->contentsRect().width() - 2 * etichetta->margin() - std::max(0, etichetta->indent());
        const auto* pulsante = qobject_cast<const QAbstractButton*>(controllo_);
        if (pulsante == nullptr) return controllo_->width();
        QStyleOptionButton opzione;
        opzione.initFrom(pulsante);
        opzione.text = pulsante->text();
        QStyle::SubElement contenuto = QStyle::SE_PushButtonContents;
        if (qobject_cast<const QCheckBox*>(pulsante)) contenuto = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<const QRadioButton*>(pulsante)) contenuto = QStyle::SE_RadioButtonContents;
        int spazio = pulsante->style()->subElementRect(contenuto, &opzione, pulsante).width();
        if (!pulsante->icon().isNull()) spazio -= pulsante->iconSize().width() + 4;
        return spazio;
    }

    void Applica() {
        const QString mostrato = controllo_->fontMetrics().elidedText(testo_, Qt::ElideRight, std::max(0, Spazio()));
        const bool intero = mostrato == testo_;
        if (auto* etichetta = qobject_cast<QLabel*>(controllo_)) {
            etichetta->setTextFormat(Qt::PlainText);
            etichetta->setText(mostrato);
        } else if (auto* pulsante = qobject_cast<QAbstractButton*>(controllo_)) {
            pulsante->setText(CaptionLetterale(mostrato));
        }
        QString suggerimento = suggerimento_;
        if (!intero) suggerimento = suggerimento_.isEmpty() ? testo_ : testo_ + QStringLiteral("\n\n") + suggerimento_;
        controllo_->setToolTip(suggerimento);
    }

    QWidget* controllo_;
    QString testo_;
    QString suggerimento_;
};

QFont FontConAltezza(QFont font, int altezza) {
    if (altezza != 0) font.setPixelSize(altezza < 0 ? -altezza : altezza);
    return font;
}

}  // namespace

QString CaptionLetterale(const QString& testo) {
    QString letterale = testo;
    return letterale.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString CaptionLetterale(const std::string& testo) { return CaptionLetterale(QString::fromStdString(testo)); }

void TestoAdattato(QWidget* controllo, const QString& testo, const QString& suggerimento) {
    if (controllo == nullptr) return;
    TestoIntero* intero = controllo->findChild<TestoIntero*>(QString(), Qt::FindDirectChildrenOnly);
    if (intero == nullptr) intero = new TestoIntero(controllo);
    intero->Imposta(testo, suggerimento);
}

EventiMouse& Eventi(QWidget* controllo) {
    FiltroEventiMouse* filtro = FiltroDi(controllo);
    if (filtro == nullptr) filtro = new FiltroEventiMouse(controllo);
    return filtro->eventi;
}

bool HaClic(const QWidget* controllo) {
    const FiltroEventiMouse* filtro = controllo != nullptr ? FiltroDi(controllo) : nullptr;
    return filtro != nullptr && static_cast<bool>(filtro->eventi.OnClick);
}

void ImpostaTag(QWidget* controllo, int tag) { controllo->setProperty(kProprietaTag, tag); }

int Tag(const QWidget* controllo) { return controllo->property(kProprietaTag).toInt(); }

Pannello::Pannello(QWidget* genitore) : QFrame(genitore), colore_(palette().color(QPalette::Window)) {
    setFrameShape(QFrame::NoFrame);
}

void Pannello::ImpostaColore(const QColor& colore) {
    colore_ = colore;
    update();
}

void Pannello::ImpostaCaption(const QString& caption) {
    caption_ = caption;
    update();
}

void Pannello::ImpostaAltezzaFont(int altezza) {
    altezzaFont_ = altezza;
    setFont(FontConAltezza(font(), altezza));
}

void Pannello::paintEvent(QPaintEvent* evento) {
    QPainter pittore(this);
    pittore.fillRect(rect(), colore_);
    if (!caption_.isEmpty()) {
        pittore.setPen(palette().color(QPalette::WindowText));
        pittore.setFont(font());
        // A caption wider than the panel goes on as many lines as its height holds, rather
        // than losing its ends.
        pittore.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, caption_);
    }
    QFrame::paintEvent(evento);
}

Forma::Forma(QWidget* genitore) : QWidget(genitore) {}

void Forma::ImpostaColori(const QColor& pennello, const QColor& penna) {
    pennello_ = pennello;
    penna_ = penna;
    update();
}

void Forma::ImpostaArrotondata(bool arrotondata) {
    arrotondata_ = arrotondata;
    update();
}

void Forma::paintEvent(QPaintEvent*) {
    QPainter pittore(this);
    pittore.setRenderHint(QPainter::Antialiasing, arrotondata_);
    pittore.setPen(penna_);
    pittore.setBrush(pennello_);
    const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (arrotondata_) {
        const qreal raggio = std::min(width(), height()) / 4.0;
        pittore.drawRoundedRect(area, raggio, raggio);
    } else {
        pittore.drawRect(area);
    }
}

ComboAdattata::ComboAdattata(QWidget* genitore) : QComboBox(genitore) {
    connect(this, &QComboBox::currentIndexChanged, this, [this] { AggiornaSuggerimento(); });
}

void ComboAdattata::ImpostaSuggerimento(const QString& suggerimento) {
    suggerimento_ = suggerimento;
    AggiornaSuggerimento();
}

QString ComboAdattata::TestoMostrato() const {
    QStyleOptionComboBox opzione;
    initStyleOption(&opzione);
    const QRect campo = style()->subControlRect(QStyle::CC_ComboBox, &opzione, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().elidedText(currentText(), Qt::ElideRight, std::max(0, campo.width()));
}

void ComboAdattata::paintEvent(QPaintEvent*) {
    // QComboBox's own drawing, with the entry cut to the field.
    QStylePainter pittore(this);
    pittore.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opzione;
    initStyleOption(&opzione);
    pittore.drawComplexControl(QStyle::CC_ComboBox, opzione);
    opzione.currentText = TestoMostrato();
    pittore.drawControl(QStyle::CE_ComboBoxLabel, opzione);
}

void ComboAdattata::resizeEvent(QResizeEvent* evento) {
    QComboBox::resizeEvent(evento);
    AggiornaSuggerimento();
}

void ComboAdattata::AggiornaSuggerimento() {
    const QString intero = currentText();
    if (TestoMostrato() == intero) setToolTip(suggerimento_);
    else setToolTip(suggerimento_.isEmpty() ? intero : intero + QStringLiteral("\n\n") + suggerimento_);
}

CampoFile::CampoFile(QWidget* genitore)
    : QWidget(genitore), edit_(new QLineEdit(this)), pulsante_(new QToolButton(this)) {
    auto* disposizione = new QHBoxLayout(this);
    disposizione->setContentsMargins(0, 0, 0, 0);
    disposizione->setSpacing(4);
    disposizione->addWidget(edit_, 1);
    disposizione->addWidget(pulsante_);
    pulsante_->setText(QStringLiteral("…"));
    pulsante_->setCursor(Qt::PointingHandCursor);
    connect(pulsante_, &QToolButton::clicked, this, Protetto([this] { Sfoglia(); }));
    connect(edit_, &QLineEdit::editingFinished, this, Protetto([this] { Modificato(); }));
}

std::string CampoFile::FileName() const { return edit_->text().toStdString(); }

void CampoFile::ImpostaFileName(const std::string& percorso) {
    edit_->setText(QString::fromStdString(percorso));
    ultimoNome_ = percorso;
}

void CampoFile::Sfoglia() {
    std::string cartella = CartellaIniziale;
    const QFileInfo attuale(edit_->text());
    if (!edit_->text().isEmpty() && attuale.absoluteDir().exists()) cartella = attuale.absolutePath().toStdString();
    const auto scelto = DialoghiAttivi().ApriFile(TitoloDialogo, cartella, Filtri);
    if (!scelto || scelto->empty()) return;
    if (OnAccetta) OnAccetta(*scelto);
    edit_->setText(QString::fromStdString(*scelto));
    Modificato();
}

void CampoFile::Modificato() {
    const std::string nome = FileName();
    if (nome == ultimoNome_) return;
    ultimoNome_ = nome;
    if (OnChange) OnChange(this);
}

}  // namespace platform
