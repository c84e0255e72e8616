#include "lyrics/qt/controlli_testi.h"

#include <QLabel>

#include "platform/qt/controlli.h"

platform::Pannello* PulsanteConEtichetta(QWidget* genitore, const char* nome, QLabel*& etichetta,
                                         const char* nomeEtichetta, std::function<void()> clic) {
    auto* pannello = Nominato(new platform::Pannello(genitore), nome);
    etichetta = Nominato(new QLabel(pannello), nomeEtichetta);
    etichetta->setAlignment(Qt::AlignCenter);
    platform::Eventi(pannello).OnClick = [clic](QWidget*) { clic(); };
    platform::Eventi(etichetta).OnClick = [clic](QWidget*) { clic(); };
    return pannello;
}
