#pragma once
#include <QColor>
#include <QRect>
#include <QString>

class QAbstractButton;
class QLabel;
class QScrollArea;
class QWidget;

namespace platform {
class Pannello;
}

// The pieces the options window and the audio-rules dialog are both made of: a scroll box of
// cards over a row of panel buttons, sized from the screen's work area.

// The English text when the language is English, else the Italian one.
QString TestoInLingua(const char* italiano, const char* inglese);

// The work area of the primary screen (a 1280 × 800 area when there is no screen).
QRect AreaLavoroSchermo();

// A borderless scroll box in the background colour with a content widget of the given size;
// no horizontal bar, the vertical one scrolling while its thumb is dragged.
QScrollArea* ScrollBoxSchede(QWidget* finestra, const QRect& area, int altezzaContenuto);

// A themed label (TemaEtichetta) made on the parent, named when nome is given.
QLabel* EtichettaScheda(QWidget* genitore, const char* nome, const QRect& r, const QColor& colore, bool grassetto,
                        int altezzaFont, bool destra = false);

// A white card with the border colour, behind its siblings.
void RettangoloScheda(QWidget* genitore, const QRect& r);

// A rounded shape in front of the card it sits on.
void FormaArrotondata(QWidget* genitore, const QRect& r, const QColor& pennello, const QColor& penna);

// A check box or radio button in the text colour at a font height, placed and shown.
void CasellaScheda(QAbstractButton* casella, QWidget* genitore, const QRect& r, int altezzaFont);

// A panel button with its theme colours (TemaPulsante), shown.
void PulsanteScheda(platform::Pannello* pannello, QWidget* genitore, const QRect& r, const QColor& sfondo,
                    const QColor& testo, int altezzaFont);
