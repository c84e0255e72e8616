/*
 * Creates named child controls and scales their position and size through Sc. CreaBottone and
 * CreaEtichetta build on Crea and add the hand cursor or word wrap. The Qt parent owns each
 * control, so callers keep plain pointers and do not delete them.
 */
#pragma once
#include <QLabel>
#include <QString>

#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"

// How the audio-to-MIDI window and its blocks place a control: named, at its 96-dpi position
// scaled to the screen.
namespace audio_midi {

// T needs a constructor that takes just the parent widget.
template <typename T>
T* Crea(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* controllo = new T(genitore);
    controllo->setObjectName(QString::fromLatin1(nome));
    controllo->setGeometry(Sc(x), Sc(y), Sc(larghezza), Sc(altezza));
    return controllo;
}

inline platform::Pannello* CreaBottone(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* bottone = Crea<platform::Pannello>(genitore, nome, x, y, larghezza, altezza);
    bottone->setCursor(Qt::PointingHandCursor);
    return bottone;
}

inline QLabel* CreaEtichetta(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* etichetta = Crea<QLabel>(genitore, nome, x, y, larghezza, altezza);
    etichetta->setWordWrap(true);
    return etichetta;
}

inline void ColoreTesto(QWidget* controllo, const QColor& colore) {
    // A copy is changed and set back, which leaves the palette's other colours as they were.
    QPalette tavolozza = controllo->palette();
    tavolozza.setColor(QPalette::WindowText, colore);
    controllo->setPalette(tavolozza);
}

}  // namespace audio_midi
