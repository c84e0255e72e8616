#include "platform/qt/apertura_finestra.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace platform {
namespace {

// The border the window manager draws around the program's windows: the window's own once it
// is on the screen, else that of another window already shown, else none (before the first
// window is mapped nothing tells it).
QMargins Cornice(const QWidget* finestra) {
    const auto margini = [](const QWidget* w) {
        const QWindow* nativa = w->windowHandle();
        return nativa != nullptr && w->isVisible() ? nativa->frameMargins() : QMargins();
    };
    if (const QMargins propria = margini(finestra); !propria.isNull()) return propria;
    for (const QWidget* altra : QApplication::topLevelWidgets()) {
        if (altra == finestra) continue;
        if (const QMargins m = margini(altra); !m.isNull()) return m;
    }
    return {};
}

// The start of a span of that length moved the least that keeps it within [minimo, minimo + spazio).
int DentroIntervallo(int inizio, int lunghezza, int minimo, int spazio) {
    return std::max(minimo, std::min(inizio, minimo + spazio - lunghezza));
}

// Places its window at the first Show event, then goes away.
class AperturaFinestra final : public QObject {
public:
    AperturaFinestra(QWidget* finestra, TApertura modo) : QObject(finestra), finestra_(finestra), modo_(modo) {
        finestra->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (oggetto == finestra_ && evento->type() == QEvent::Show) {
            finestra_->removeEventFilter(this);
            Sistema();
            deleteLater();
        }
        return false;
    }

private:
    void Sistema() {
        // A place the code gave the window before showing it (the launcher's, a layout's) is kept.
        const bool centrata = modo_ == TApertura::apCentrata && !finestra_->testAttribute(Qt::WA_Moved);
        const QMargins cornice = Cornice(finestra_);
        // A window's position is that of its frame, also before the window manager has drawn one.
        const QPoint angoloCornice(cornice.left(), cornice.top());
        const QRect voluto(finestra_->pos() + angoloCornice, finestra_->size());
        const QRect r = RettangoloApertura(voluto, AreaSchermo(finestra_), cornice, centrata);
        if (r.size() != finestra_->size()) {
            finestra_->setMinimumSize(finestra_->minimumSize().boundedTo(r.size()));
            finestra_->resize(r.size());
        }
        finestra_->move(r.topLeft() - angoloCornice);
    }

    QWidget* finestra_;
    TApertura modo_;
};

}  // namespace

QRect AreaSchermo(const QWidget* finestra) {
    const QScreen* schermo = finestra != nullptr ? finestra->screen() : nullptr;
    if (schermo == nullptr) schermo = QGuiApplication::primaryScreen();
    return schermo != nullptr ? schermo->availableGeometry() : QRect(0, 0, 1280, 800);
}

QRect RettangoloApertura(const QRect& voluto, const QRect& area, const QMargins& cornice, bool centrata) {
    const QRect dentro = area.marginsRemoved(cornice);
    const QSize dimensione = voluto.size().boundedTo(dentro.size().expandedTo(QSize(1, 1)));
    QPoint angolo = voluto.topLeft();
    if (centrata) {
        angolo = QPoint(dentro.x() + (dentro.width() - dimensione.width()) / 2,
                        dentro.y() + (dentro.height() - dimensione.height()) / 2);
    }
    angolo.setX(DentroIntervallo(angolo.x(), dimensione.width(), dentro.x(), dentro.width()));
    angolo.setY(DentroIntervallo(angolo.y(), dimensione.height(), dentro.y(), dentro.height()));
    return QRect(angolo, dimensione);
}

void ApriNelloSchermo(QWidget* finestra, TApertura modo) {
    if (finestra != nullptr) new AperturaFinestra(finestra, modo);
}

}  // namespace platform
