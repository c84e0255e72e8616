// The look of the window's command panels: the pressed colour and the confirmation flash, and
// what the window does each time it becomes active.
#include <QPushButton>
#include <QTimer>

#include <map>

#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"

namespace {

constexpr int kDurataLampeggioMs = 1000;

// The running flashes: each panel's timer and its look before the flash.
struct TLampeggioConferma {
    QTimer* Timer = nullptr;
    QString StilePrima;
};
std::map<QPushButton*, TLampeggioConferma>& Lampeggi() {
    static std::map<QPushButton*, TLampeggioConferma> lampeggi;
    return lampeggi;
}

void FineLampeggio(QPushButton* pannello) {
    auto trovato = Lampeggi().find(pannello);
    if (trovato == Lampeggi().end()) return;
    pannello->setStyleSheet(trovato->second.StilePrima);
    trovato->second.Timer->deleteLater();
    Lampeggi().erase(trovato);
}

}  // namespace

QColor ColorePremuto(const QColor& colore) {
    const int l = Luminanza(colore);
    const auto canale = [l](int c) { return l >= 70 ? c * 70 / 100 : c + (255 - c) * 35 / 100; };
    return QColor(canale(colore.red()), canale(colore.green()), canale(colore.blue()));
}

void LampeggiaConferma(QPushButton* pannello) {
    if (!pannello) return;
    auto trovato = Lampeggi().find(pannello);
    if (trovato != Lampeggi().end()) {
        trovato->second.Timer->start();
        return;
    }
    TLampeggioConferma lampeggio{new QTimer(pannello), pannello->styleSheet()};
    lampeggio.Timer->setObjectName(QStringLiteral("TimerLampeggio"));
    lampeggio.Timer->setSingleShot(true);
    lampeggio.Timer->setInterval(kDurataLampeggioMs);
    QObject::connect(lampeggio.Timer, &QTimer::timeout, pannello, platform::Protetto([pannello] { FineLampeggio(pannello); }));
    QObject::connect(pannello, &QObject::destroyed, platform::Protetto([pannello] { Lampeggi().erase(pannello); }));
    Lampeggi()[pannello] = lampeggio;
    pannello->setStyleSheet(pannello->styleSheet() +
                            QStringLiteral("QPushButton{background:rgb(144,238,144);color:black;}"));
    lampeggio.Timer->start();
}

bool LampeggioInCorso(const QPushButton* pannello) {
    return Lampeggi().count(const_cast<QPushButton*>(pannello)) > 0;
}

void TFbrevinto::FormActivate() {
    Pulsanti->bt_configcanali->hide();
    P_sf2->bt_sfogliaConfig->hide();
    if (P_sf2->isHidden()) P_sf2->ToggleConfigCanali();
    P_sf2->CentraPulsantiConfigCanali();
    AggiornaFinestrePreascolto();
}
