#include "lyrics/qt/controlli_testi.h"

#include <QLabel>
#include <QMenuBar>

#include "platform/qt/controlli.h"
#include "platform/qt/tema.h"

platform::Pannello* PulsanteConEtichetta(QWidget* genitore, const char* nome, QLabel*& etichetta,
                                         const char* nomeEtichetta, std::function<void()> clic) {
    auto* pannello = Nominato(new platform::Pannello(genitore), nome);
    etichetta = Nominato(new QLabel(pannello), nomeEtichetta);
    etichetta->setAlignment(Qt::AlignCenter);
    platform::Eventi(pannello).OnClick = [clic](QWidget*) { clic(); };
    platform::Eventi(etichetta).OnClick = [clic](QWidget*) { clic(); };
    return pannello;
}

int MenuEContenuto(QMenuBar* menu, QWidget* contenuto, int larghezza, int altezza) {
    const int alto = menu ? menu->sizeHint().height() : 0;
    if (menu) menu->setGeometry(0, 0, larghezza, alto);
    contenuto->setGeometry(0, alto, larghezza, altezza);
    QPalette sfondo = contenuto->palette();
    sfondo.setColor(QPalette::Window, TemaBg);
    contenuto->setPalette(sfondo);
    contenuto->setAutoFillBackground(true);
    TemaShape(contenuto, -1, -1, larghezza + 2, Sc(52) + 2, Qt::white, TemaBordo);
    return alto + altezza;
}
