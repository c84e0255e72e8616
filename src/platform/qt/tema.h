#pragma once
#include <QColor>
#include <QString>
#include <cstdint>

#include "platform/qt/controlli.h"

class QGroupBox;
class QLabel;
class QSlider;
class QWidget;

// The one light look of every window: seven colours, eight glyphs used as icons, sizes
// designed at 96 dpi scaled to the screen, and builders that create or restyle controls.
// GUI thread only; every builder does nothing for a null control.

inline const QColor TemaBg{244, 246, 245};     // window background
inline const QColor TemaBordo{222, 229, 226};  // borders, separators, grid lines
inline const QColor TemaAcc{47, 125, 107};     // accent: primary buttons, links, icons
inline const QColor TemaTxt{31, 42, 40};       // normal text
inline const QColor TemaMut{107, 119, 116};    // secondary text
inline const QColor TemaChip{230, 238, 235};   // chips, light buttons, grid headers
inline const QColor TemaSec{231, 235, 233};    // cancel and close buttons

// ♫ ≋ ▶ › ▤ ◒ ◷ → for 0..7; empty for any other index.
QString TemaGlifo(int indice);

// (x × max(96, dpi) + 48) div 96 in 64 bits, truncating toward zero.
int32_t ScalaDpi(int32_t x, int32_t dpi);

// ScalaDpi at the primary screen's dots per inch.
int32_t Sc(int32_t x);

// (299·R + 587·G + 114·B) div 1000.
int Luminanza(const QColor& colore);

// A rectangle on the parent with those colours and bounds, behind its siblings.
platform::Forma* TemaShape(QWidget* genitore, int sinistra, int alto, int larghezza, int altezza,
                           const QColor& pennello, const QColor& penna);

// An existing label: own colour and font (font height as the theme gives it, bold or not),
// transparent, text vertically centred and left- or right-aligned, then the bounds.
void TemaEtichetta(QLabel* etichetta, int sinistra, int alto, int larghezza, int altezza, const QColor& colore,
                   bool grassetto, int altezzaFont, bool allineataDestra);

// A panel used as a button: flat, own background, bold centred caption in the text colour;
// the labels directly inside it take the same look.
void TemaStilePulsante(platform::Pannello* pannello, const QColor& sfondo, const QColor& testo, int altezzaFont);

// TemaStilePulsante, then the bounds, then in front of its siblings.
void TemaPulsante(platform::Pannello* pannello, int sinistra, int alto, int larghezza, int altezza,
                  const QColor& sfondo, const QColor& testo, int altezzaFont);

// A file field: regular font of height -Sc(13) in TemaTxt, bounds (left, top, width, Sc(28)).
void TemaCampoFile(platform::CampoFile* campo, int sinistra, int alto, int larghezza);

// A slider without tick marks, bounds (left, top, width, Sc(26)).
void TemaSlider(QSlider* slider, int sinistra, int alto, int larghezza);

// A group box in that colour with a TemaBordo frame whose title sits on the frame's top
// line, on the same colour: the controls placed from the box's top at the height of the
// title start below it, and the title never floats above the frame.
void TemaGruppo(QGroupBox* gruppo, const QColor& sfondo = Qt::white);

// A numbered chip and a bold title label beside it; returns the label for the caller's text.
QLabel* TemaTitoloSezione(QWidget* genitore, int numero, int sinistra, int alto);

// Brings a window or panel built in the older dark look, and everything inside it, to the
// light theme.
void TemaApplicaGenerico(QWidget* contenitore);

// The re-theming of one clickable panel and of one label (used by TemaApplicaGenerico).
void StilePannelloCliccabile(platform::Pannello* pannello);
void ColoreEtichettaTema(QLabel* etichetta);

// The control's caption, else the caption of its first label, lower-cased.
QString TestoControllo(const QWidget* controllo);
