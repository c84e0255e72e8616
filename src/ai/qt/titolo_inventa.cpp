#include "ai/qt/titolo_inventa.h"

#include <QLabel>

#include "ai/qt/controlli_inventa.h"

TTitoloInventa::TTitoloInventa(QWidget* genitore, std::function<void()> apriGuida) : QWidget(genitore) {
    setObjectName(QStringLiteral("BloccoTitolo"));
    setGeometry(Sc(24), Sc(16), Sc(952), Sc(59));
    LblTitolo = EtichettaInventa(this, "LblTitolo", 0, 0, 760, 32, TemaTxt, true);
    AltezzaFontInventa(LblTitolo, 22);
    LblBadgeIA = EtichettaInventa(this, "LblBadgeIA", 616, 8, 336, 22, TemaAcc, true);
    LblBadgeIA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLinkGuida = EtichettaInventa(this, "FLinkGuida", 616, 34, 336, 20, TemaAcc);
    FLinkGuida->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SottolineataInventa(FLinkGuida);
    platform::Eventi(FLinkGuida).OnClick = [apriGuida = std::move(apriGuida)](QWidget*) { apriGuida(); };
    LblSottotitolo = EtichettaInventa(this, "LblSottotitolo", 0, 35, 950, 24, TemaMut);
}

void TTitoloInventa::AggiornaLingua(const QString& titolo) {
    LblTitolo->setText(titolo);
    LblBadgeIA->setText(QStringLiteral("Powered by Stability AI (Stable Audio 3)"));
    LblSottotitolo->setText(QL("Ricava da un brano una base senza voce e variane l’arrangiamento.",
                               "Get a backing track without vocals from a song and vary its arrangement."));
    FLinkGuida->setText(QL("Guida (F1)", "Help (F1)"));
}
