#pragma once
class QLabel;
class QPushButton;
class QWidget;

// A label and a push button of the Brevinto window made with their object names, which the
// window's code and its tests find them by.
QLabel* NuovaEtichetta(QWidget* genitore, const char* nome);
QPushButton* NuovoPulsante(QWidget* genitore, const char* nome);
