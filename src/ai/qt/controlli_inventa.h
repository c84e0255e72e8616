#pragma once
#include <QColor>
#include <QString>
#include <string>

#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"

class QGroupBox;
class QLabel;
class QWidget;

// What the "Inventa da audio" window and its lyrics editor build their controls with.

QString Q(const std::string& testo);
// The text in the interface language of the moment.
QString QL(const char* italiano, const char* inglese);

// A control of the given kind named and placed (design pixels, scaled to the screen).
template <typename T>
T* CreaControllo(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* controllo = new T(genitore);
    controllo->setObjectName(QString::fromLatin1(nome));
    controllo->setGeometry(Sc(x), Sc(y), Sc(larghezza), Sc(altezza));
    return controllo;
}

// A panel used as a flat button, with the hand cursor.
platform::Pannello* CreaPulsanteInventa(QWidget* genitore, const char* nome, int x, int y, int larghezza,
                                        int altezza);

void ColoreTestoInventa(QWidget* controllo, const QColor& colore);

// A label named and placed, in the given colour, bold when asked.
QLabel* EtichettaInventa(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza,
                         const QColor& colore, bool grassetto = false);
// Underlined, with the hand cursor: a label that works as a link.
void SottolineataInventa(QLabel* etichetta);
// The control's font at a height in design pixels.
void AltezzaFontInventa(QWidget* controllo, int pixel);
// A group box in the theme's look, named and placed.
QGroupBox* GruppoInventa(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza);

// Enabled or not, and styled: disabled TemaSec on TemaMut, enabled primary TemaAcc on white,
// enabled otherwise TemaChip on TemaAcc.
void ImpostaPulsanteInventa(platform::Pannello* pulsante, bool abilitato, bool primario);

// ffplay: the configured PathFFplay when it exists, else beside the running program, else on
// PATH (absolute entries only, never the current folder), else the usual system folders; ""
// when none is found.
std::string CercaFFplayInventa();
