#include "ui/schede_opzioni.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"
#include "services/lingua.h"

QString TestoInLingua(const char* italiano, const char* inglese) {
    return QString::fromUtf8(GetLanguage() == langEN ? inglese : italiano);
}

QRect AreaLavoroSchermo() {
    const QScreen* schermo = QGuiApplication::primaryScreen();
    return schermo != nullptr ? schermo->availableGeometry() : QRect(0, 0, 1280, 800);
}

QScrollArea* ScrollBoxSchede(QWidget* finestra, const QRect& area, int altezzaContenuto) {
    auto* box = new QScrollArea(finestra);
    box->setObjectName(QStringLiteral("ScrollBox"));
    box->setFrameShape(QFrame::NoFrame);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->verticalScrollBar()->setTracking(true);
    auto* contenuto = new QWidget;
    contenuto->setObjectName(QStringLiteral("ContenutoScrollBox"));
    QPalette tavolozza = contenuto->palette();
    tavolozza.setColor(QPalette::Window, TemaBg);
    contenuto->setPalette(tavolozza);
    contenuto->setAutoFillBackground(true);
    contenuto->resize(area.width(), altezzaContenuto);
    box->setWidget(contenuto);
    box->setPalette(tavolozza);
    box->setGeometry(area);
    box->show();
    return box;
}

QLabel* EtichettaScheda(QWidget* genitore, const char* nome, const QRect& r, const QColor& colore, bool grassetto,
                        int altezzaFont, bool destra) {
    auto* etichetta = new QLabel(genitore);
    if (nome != nullptr) etichetta->setObjectName(QString::fromLatin1(nome));
    TemaEtichetta(etichetta, r.left(), r.top(), r.width(), r.height(), colore, grassetto, altezzaFont, destra);
    etichetta->show();
    return etichetta;
}

void RettangoloScheda(QWidget* genitore, const QRect& r) {
    TemaShape(genitore, r.left(), r.top(), r.width(), r.height(), Qt::white, TemaBordo);
}

void FormaArrotondata(QWidget* genitore, const QRect& r, const QColor& pennello, const QColor& penna) {
    platform::Forma* forma = TemaShape(genitore, r.left(), r.top(), r.width(), r.height(), pennello, penna);
    forma->ImpostaArrotondata(true);
    forma->raise();
}

void CasellaScheda(QAbstractButton* casella, QWidget* genitore, const QRect& r, int altezzaFont) {
    casella->setParent(genitore);
    QFont font = casella->font();
    font.setPixelSize(altezzaFont);
    casella->setFont(font);
    QPalette tavolozza = casella->palette();
    tavolozza.setColor(QPalette::WindowText, TemaTxt);
    tavolozza.setColor(QPalette::ButtonText, TemaTxt);
    casella->setPalette(tavolozza);
    casella->setGeometry(r);
    casella->show();
    casella->raise();
}

void PulsanteScheda(platform::Pannello* pannello, QWidget* genitore, const QRect& r, const QColor& sfondo,
                    const QColor& testo, int altezzaFont) {
    pannello->setParent(genitore);
    TemaPulsante(pannello, r.left(), r.top(), r.width(), r.height(), sfondo, testo, -altezzaFont);
    pannello->show();
}
