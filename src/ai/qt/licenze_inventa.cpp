#include "ai/qt/licenze_inventa.h"

#include <QLabel>

#include "ai/qt/controlli_inventa.h"
#include "services/distribuzione.h"

TLicenzeInventa::TLicenzeInventa(QWidget* genitore, std::function<void(QWidget*)> apriLicenza,
                                 std::function<void()> scaricaPesi)
    : QWidget(genitore) {
    setObjectName(QStringLiteral("BloccoLicenze"));
    setGeometry(Sc(680), Sc(396), Sc(296), Sc(110));
    FLinkLicenze = EtichettaInventa(this, "FLinkLicenze", 0, 0, 296, 20, TemaTxt, true);
    FLinkStability = EtichettaInventa(this, "FLinkStability", 0, 24, 296, 20, TemaAcc);
    FLinkGemma = EtichettaInventa(this, "FLinkGemma", 0, 46, 296, 20, TemaAcc);
    FLinkGemmaUso = EtichettaInventa(this, "FLinkGemmaUso", 0, 68, 296, 20, TemaAcc);
    for (QLabel* link : {FLinkStability, FLinkGemma, FLinkGemmaUso}) SottolineataInventa(link);
    FLinkStability->setText(QStringLiteral("Stability AI Community License"));
    FLinkGemma->setText(QStringLiteral("Gemma Terms of Use"));
    FLinkGemmaUso->setText(QStringLiteral("Gemma Prohibited Use Policy"));
    FLinkPesi = EtichettaInventa(this, "FLinkPesi", 0, 90, 296, 20, TemaAcc);
    FLinkPesi->setFont(FLinkGemmaUso->font());
    platform::Eventi(FLinkPesi).OnClick = [scaricaPesi = std::move(scaricaPesi)](QWidget*) { scaricaPesi(); };
    const TDistribuzione distribuzione = LeggiDistribuzione();
    FLinkStability->setToolTip(Q(distribuzione.LicenzaStability));
    FLinkGemma->setToolTip(Q(distribuzione.TerminiGemma));
    FLinkGemmaUso->setToolTip(Q(distribuzione.UsoGemma));
    for (QLabel* link : {FLinkStability, FLinkGemma, FLinkGemmaUso}) platform::Eventi(link).OnClick = apriLicenza;
}

void TLicenzeInventa::AggiornaLingua() {
    FLinkLicenze->setText(QL("Licenze dei modelli IA", "AI model licenses"));
    FLinkPesi->setText(QL("Scarica / ripara modelli IA", "Download / repair AI models"));
}
