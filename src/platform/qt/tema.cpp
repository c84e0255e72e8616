#include "platform/qt/tema.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTableWidget>
#include <algorithm>
#include <array>
#include <cstdlib>

namespace {

using platform::Pannello;

// The older dark look's button colours and highlight text colours.
const QColor kVecchioPrimario1{59, 119, 183};
const QColor kVecchioPrimario2{92, 107, 192};
const QColor kVecchioRossoScuro{128, 0, 0};
const QColor kVecchioLime{0, 255, 0};
const QColor kVecchioAqua{0, 255, 255};

bool StessoColore(const QColor& a, const QColor& b) { return a.rgb() == b.rgb(); }

void ImpostaColoreTesto(QWidget* controllo, const QColor& colore) {
    QPalette tavolozza = controllo->palette();
    tavolozza.setColor(QPalette::WindowText, colore);
    tavolozza.setColor(QPalette::Text, colore);
    tavolozza.setColor(QPalette::ButtonText, colore);
    controllo->setPalette(tavolozza);
}

void ImpostaSfondo(QWidget* controllo, const QColor& colore) {
    QPalette tavolozza = controllo->palette();
    tavolozza.setColor(QPalette::Window, colore);
    controllo->setPalette(tavolozza);
    controllo->setAutoFillBackground(true);
}

void ImpostaAltezza(QFont& font, int altezza) {
    if (altezza != 0) font.setPixelSize(std::abs(altezza));
}

// The controls that hold other controls the way a window's panels and group boxes do; the
// inner parts of composite controls (combo lists, grid cells) are left to the widget set.
bool Contenitore(const QWidget* controllo) {
    if (qobject_cast<const QAbstractItemView*>(controllo) != nullptr) return false;
    if (qobject_cast<const QComboBox*>(controllo) != nullptr) return false;
    const char* classe = controllo->metaObject()->className();
    return qobject_cast<const Pannello*>(controllo) != nullptr || qobject_cast<const QGroupBox*>(controllo) != nullptr ||
           qstrcmp(classe, "QWidget") == 0 || qstrcmp(classe, "QFrame") == 0 ||
           qobject_cast<const QAbstractScrollArea*>(controllo) != nullptr;
}

void RitemaGriglia(QTableWidget* griglia) {
    const QString chip = TemaChip.name();
    griglia->setStyleSheet(QStringLiteral("QTableView { gridline-color: %1; }").arg(TemaBordo.name()));
    const QString intestazione = QStringLiteral("QHeaderView::section { background-color: %1; }").arg(chip);
    griglia->horizontalHeader()->setStyleSheet(intestazione);
    griglia->verticalHeader()->setStyleSheet(intestazione);
}

void RitemaTestoChiaro(QWidget* controllo) {
    const bool campo = qobject_cast<QComboBox*>(controllo) != nullptr || qobject_cast<QLineEdit*>(controllo) != nullptr;
    const QColor colore = controllo->palette().color(campo ? QPalette::Text : QPalette::WindowText);
    if (Luminanza(colore) > 150) ImpostaColoreTesto(controllo, TemaTxt);
}

bool ControlloConTesto(const QWidget* controllo) {
    return qobject_cast<const QCheckBox*>(controllo) != nullptr ||
           qobject_cast<const QRadioButton*>(controllo) != nullptr ||
           qobject_cast<const QGroupBox*>(controllo) != nullptr || qobject_cast<const QComboBox*>(controllo) != nullptr ||
           qobject_cast<const QLineEdit*>(controllo) != nullptr;
}

QString CaptionDi(const QWidget* controllo) {
    if (const auto* pannello = qobject_cast<const Pannello*>(controllo)) return pannello->Caption();
    if (const auto* etichetta = qobject_cast<const QLabel*>(controllo)) return etichetta->text();
    if (const auto* pulsante = qobject_cast<const QAbstractButton*>(controllo)) return pulsante->text();
    if (const auto* gruppo = qobject_cast<const QGroupBox*>(controllo)) return gruppo->title();
    return controllo->isWindow() ? controllo->windowTitle() : QString();
}

}  // namespace

QString TemaGlifo(int indice) {
    static const std::array<char32_t, 8> kGlifi = {U'\u266B', U'\u224B', U'\u25B6', U'\u203A',
                                                   U'\u25A4', U'\u25D2', U'\u25F7', U'\u2192'};
    if (indice < 0 || indice >= static_cast<int>(kGlifi.size())) return {};
    const char32_t glifo = kGlifi[static_cast<size_t>(indice)];
    return QString::fromUcs4(&glifo, 1);
}

int32_t ScalaDpi(int32_t x, int32_t dpi) {
    const int64_t punti = std::max<int64_t>(96, dpi);
    return static_cast<int32_t>((static_cast<int64_t>(x) * punti + 48) / 96);
}

int32_t Sc(int32_t x) {
    const QScreen* schermo = QGuiApplication::primaryScreen();
    const int32_t dpi = schermo != nullptr ? static_cast<int32_t>(schermo->logicalDotsPerInch()) : 96;
    return ScalaDpi(x, dpi);
}

int Luminanza(const QColor& colore) {
    return (299 * colore.red() + 587 * colore.green() + 114 * colore.blue()) / 1000;
}

platform::Forma* TemaShape(QWidget* genitore, int sinistra, int alto, int larghezza, int altezza,
                           const QColor& pennello, const QColor& penna) {
    auto* forma = new platform::Forma(genitore);
    forma->ImpostaColori(pennello, penna);
    forma->setGeometry(sinistra, alto, larghezza, altezza);
    forma->lower();
    forma->show();
    return forma;
}

void TemaEtichetta(QLabel* etichetta, int sinistra, int alto, int larghezza, int altezza, const QColor& colore,
                   bool grassetto, int altezzaFont, bool allineataDestra) {
    if (etichetta == nullptr) return;
    etichetta->setAutoFillBackground(false);
    QPalette tavolozza = etichetta->palette();
    tavolozza.setColor(QPalette::WindowText, colore);
    etichetta->setPalette(tavolozza);
    QFont font = etichetta->font();
    ImpostaAltezza(font, altezzaFont);
    font.setBold(grassetto);
    etichetta->setFont(font);
    etichetta->setAlignment((allineataDestra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    etichetta->setGeometry(sinistra, alto, larghezza, altezza);
}

void TemaStilePulsante(Pannello* pannello, const QColor& sfondo, const QColor& testo, int altezzaFont) {
    if (pannello == nullptr) return;
    pannello->setFrameShape(QFrame::NoFrame);
    pannello->ImpostaColore(sfondo);
    QPalette tavolozza = pannello->palette();
    tavolozza.setColor(QPalette::WindowText, testo);
    pannello->setPalette(tavolozza);
    pannello->ImpostaAltezzaFont(altezzaFont);
    QFont font = pannello->font();
    font.setBold(true);
    pannello->setFont(font);
    for (QObject* figlio : pannello->children()) {
        auto* etichetta = qobject_cast<QLabel*>(figlio);
        if (etichetta == nullptr) continue;
        ImpostaSfondo(etichetta, sfondo);
        QPalette colori = etichetta->palette();
        colori.setColor(QPalette::WindowText, testo);
        etichetta->setPalette(colori);
        QFont fontEtichetta = etichetta->font();
        ImpostaAltezza(fontEtichetta, altezzaFont);
        etichetta->setFont(fontEtichetta);
        etichetta->setAlignment((etichetta->alignment() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    }
}

void TemaPulsante(Pannello* pannello, int sinistra, int alto, int larghezza, int altezza, const QColor& sfondo,
                  const QColor& testo, int altezzaFont) {
    if (pannello == nullptr) return;
    TemaStilePulsante(pannello, sfondo, testo, altezzaFont);
    pannello->setGeometry(sinistra, alto, larghezza, altezza);
    pannello->raise();
}

void TemaCampoFile(platform::CampoFile* campo, int sinistra, int alto, int larghezza) {
    if (campo == nullptr) return;
    QFont font = campo->font();
    font.setPixelSize(Sc(13));
    font.setBold(false);
    campo->setFont(font);
    ImpostaColoreTesto(campo, TemaTxt);
    campo->setGeometry(sinistra, alto, larghezza, Sc(28));
}

void TemaSlider(QSlider* slider, int sinistra, int alto, int larghezza) {
    if (slider == nullptr) return;
    slider->setTickPosition(QSlider::NoTicks);
    slider->setGeometry(sinistra, alto, larghezza, Sc(26));
}

void TemaGruppo(QGroupBox* gruppo, const QColor& sfondo) {
    if (gruppo == nullptr) return;
    if (gruppo->objectName().isEmpty()) gruppo->setObjectName(QStringLiteral("Gruppo"));
    // The title in the theme's small text, no taller than the strip the controls leave above
    // them; the frame's top line runs through its middle. A style sheet's font stays with the
    // box and does not reach the controls inside it.
    QFont titolo = gruppo->font();
    titolo.setPixelSize(Sc(12));
    const int meta = QFontMetrics(titolo).height() / 2;
    gruppo->setStyleSheet(
        QStringLiteral("QGroupBox#%1 { background: %2; border: 1px solid %3; margin-top: %4px; font-size: %5px; }"
                       "QGroupBox#%1::title { subcontrol-origin: margin; subcontrol-position: top left; left: %6px;"
                       " margin: 0px; border: none; padding: 0px %7px; background: %2; }")
            .arg(gruppo->objectName(), sfondo.name(), TemaBordo.name())
            .arg(meta)
            .arg(Sc(12))
            .arg(Sc(8))
            .arg(Sc(3)));
}

QLabel* TemaTitoloSezione(QWidget* genitore, int numero, int sinistra, int alto) {
    auto* chip = new Pannello(genitore);
    chip->setFrameShape(QFrame::NoFrame);
    chip->ImpostaColore(TemaChip);
    QPalette tavolozza = chip->palette();
    tavolozza.setColor(QPalette::WindowText, TemaMut);
    chip->setPalette(tavolozza);
    chip->ImpostaAltezzaFont(-Sc(12));
    QFont font = chip->font();
    font.setBold(true);
    chip->setFont(font);
    chip->ImpostaCaption(QString::number(numero));
    chip->setGeometry(sinistra, alto, Sc(24), Sc(24));
    chip->show();

    auto* titolo = new QLabel(genitore);
    TemaEtichetta(titolo, sinistra + Sc(34), alto, Sc(500), Sc(24), TemaTxt, true, -Sc(15), false);
    titolo->show();
    return titolo;
}

QString TestoControllo(const QWidget* controllo) {
    if (controllo == nullptr) return {};
    QString testo = CaptionDi(controllo);
    if (testo.isEmpty()) {
        for (const QObject* figlio : controllo->children()) {
            if (const auto* etichetta = qobject_cast<const QLabel*>(figlio)) {
                testo = etichetta->text();
                break;
            }
        }
    }
    return testo.toLower();
}

void StilePannelloCliccabile(Pannello* pannello) {
    if (pannello == nullptr) return;
    const int altezza = pannello->AltezzaFont() != 0 ? pannello->AltezzaFont() : -Sc(13);
    const QColor colore = pannello->Colore();
    if (StessoColore(colore, kVecchioPrimario1) || StessoColore(colore, kVecchioPrimario2)) {
        TemaStilePulsante(pannello, TemaAcc, Qt::white, altezza);
        return;
    }
    if (StessoColore(colore, kVecchioRossoScuro)) {
        const QString testo = TestoControllo(pannello);
        for (const char* parola : {"annulla", "cancel", "chiudi", "close", "esci"}) {
            if (testo.contains(QLatin1String(parola))) {
                TemaStilePulsante(pannello, TemaSec, TemaTxt, altezza);
                return;
            }
        }
    }
    TemaStilePulsante(pannello, TemaChip, TemaAcc, altezza);
}

void ColoreEtichettaTema(QLabel* etichetta) {
    if (etichetta == nullptr || !etichetta->testAttribute(Qt::WA_SetPalette)) return;
    const QColor colore = etichetta->palette().color(QPalette::WindowText);
    // The old highlight colours go to the accent before the darkness test: lime is dark by
    // its luma (149) yet unreadable on the light background.
    const bool evidenziata = StessoColore(colore, kVecchioLime) || StessoColore(colore, kVecchioAqua);
    if (!evidenziata && Luminanza(colore) <= 150) return;
    QColor nuovo = TemaTxt;
    if (evidenziata) {
        nuovo = TemaAcc;
    } else if (std::abs(colore.red() - colore.green()) < 14 && std::abs(colore.green() - colore.blue()) < 14) {
        nuovo = Luminanza(colore) < 200 ? TemaMut : TemaTxt;
    }
    QPalette tavolozza = etichetta->palette();
    tavolozza.setColor(QPalette::WindowText, nuovo);
    etichetta->setPalette(tavolozza);
}

void TemaApplicaGenerico(QWidget* contenitore) {
    if (contenitore == nullptr) return;
    if (contenitore->isWindow()) ImpostaSfondo(contenitore, TemaBg);
    for (QObject* figlio : contenitore->children()) {
        auto* controllo = qobject_cast<QWidget*>(figlio);
        if (controllo == nullptr || controllo->isWindow()) continue;
        if (auto* pannello = qobject_cast<Pannello*>(controllo)) {
            if (platform::HaClic(pannello)) StilePannelloCliccabile(pannello);
        } else if (auto* etichetta = qobject_cast<QLabel*>(controllo)) {
            if (!platform::HaClic(qobject_cast<Pannello*>(etichetta->parentWidget()))) ColoreEtichettaTema(etichetta);
        } else if (auto* slider = qobject_cast<QSlider*>(controllo)) {
            slider->setTickPosition(QSlider::NoTicks);
        } else if (auto* griglia = qobject_cast<QTableWidget*>(controllo)) {
            RitemaGriglia(griglia);
        } else if (ControlloConTesto(controllo)) {
            RitemaTestoChiaro(controllo);
        }
        if (Contenitore(controllo)) TemaApplicaGenerico(controllo);
    }
}
