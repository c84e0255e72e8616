#pragma once
#include <QMargins>
#include <QRect>

class QWidget;

namespace platform {

// How a window is placed when it is first shown.
enum class TApertura {
    apCentrata,  // centred on its screen, unless the code gave it a place before showing it
    apSuoPosto,  // where the code or the widget set put it
};

// The free area (panels and docks left out) of the screen the window is on, else of the
// primary screen.
QRect AreaSchermo(const QWidget* finestra);

// The client rectangle of a window of the client size of voluto whose frame (cornice, the
// window manager's border and title) lies inside area: the size clamped to what the area
// leaves, centred in it or, with centrata false, at voluto's place moved the least that
// brings the whole frame inside.
QRect RettangoloApertura(const QRect& voluto, const QRect& area, const QMargins& cornice, bool centrata);

// At the window's first show, its size is clamped to AreaSchermo and it is placed there as
// modo says, always wholly inside; later shows keep the place the user gave it. Called once,
// when the window is made.
void ApriNelloSchermo(QWidget* finestra, TApertura modo = TApertura::apCentrata);

}  // namespace platform
