/*
 * Creates the panel's labels and push buttons, each owned by the Qt parent passed in and carrying
 * its object name from birth.
 */
#include "ui/brevinto/nuovi_controlli.h"

#include <QLabel>
#include <QPushButton>

QLabel* NuovaEtichetta(QWidget* genitore, const char* nome) {
    auto* etichetta = new QLabel(genitore);
    etichetta->setObjectName(QString::fromLatin1(nome));
    return etichetta;
}

QPushButton* NuovoPulsante(QWidget* genitore, const char* nome) {
    auto* pulsante = new QPushButton(genitore);
    pulsante->setObjectName(QString::fromLatin1(nome));
    return pulsante;
}
