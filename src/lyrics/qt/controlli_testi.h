#pragma once
#include <QString>
#include <functional>
#include <string>

class QLabel;
class QMenuBar;
class QWidget;
namespace platform {
class Pannello;
}

// Small builders shared by the lyrics windows.

// The widget with its object name, the name tests find it by.
template <typename T>
T* Nominato(T* controllo, const char* nome) {
    controllo->setObjectName(QString::fromLatin1(nome));
    return controllo;
}

// A panel button with its caption label inside; a click on either runs the handler.
platform::Pannello* PulsanteConEtichetta(QWidget* genitore, const char* nome, QLabel*& etichetta,
                                         const char* nomeEtichetta, std::function<void()> clic);

// The window's main menu across the top and its content below it in the theme's background,
// with the white header band; returns the window's height.
int MenuEContenuto(QMenuBar* menu, QWidget* contenuto, int larghezza, int altezza);
