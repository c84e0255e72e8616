#include "ai/qt/stato_inventa.h"

#include <QLabel>
#include <QProgressBar>

#include "ai/qt/controlli_inventa.h"
#include "platform/formato_numeri.h"

TStatoInventa::TStatoInventa(QWidget* genitore) : QGroupBox(genitore) {
    setObjectName(QStringLiteral("GruppoStato"));
    setGeometry(Sc(680), Sc(82), Sc(296), Sc(300));
    TemaGruppo(this);
    FAvanzamento = CreaControllo<QProgressBar>(this, "FAvanzamento", 16, 14, 264, 18);
    FAvanzamento->setRange(0, 100);
    FAvanzamento->setValue(0);
    FStatus = EtichettaInventa(this, "FStatus", 16, 44, 264, 120, TemaMut);
    FStatus->setWordWrap(true);
    FStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AltezzaFontInventa(FStatus, 11);
    FStatus->setText(QStringLiteral("-"));
    FTempoResiduo = EtichettaInventa(this, "FTempoResiduo", 16, 168, 264, 80, QColor(0, 128, 0), true);
    FTempoResiduo->setWordWrap(true);
    FRisorse = EtichettaInventa(this, "FRisorse", 16, 252, 264, 22, QColor(230, 120, 20), true);
}

void TStatoInventa::AggiornaLingua() {
    setTitle(QL("Avanzamento", "Progress"));
    FTempoResiduo->setText(
        QL("Senza scheda video i tempi sono lunghi: circa 4 minuti per minuto di brano con il modello completo, "
           "meno con quello leggero.",
           "Without a graphics card it is slow: about 4 minutes per minute of song with the full model, less with "
           "the light one."));
}

void TStatoInventa::AggiornaRisorse(const std::function<double(bool totale)>& sondaMemoria) {
    const double totale = sondaMemoria(true);
    if (totale < 0) {
        FRisorse->clear();
        return;
    }
    const std::string cpu = "CPU " + platform::FormatFloat("0", cpu_.CpuMac()) + "%";
    const double libera = sondaMemoria(false);
    if (libera < 0) {
        FRisorse->setText(Q(cpu));
        return;
    }
    FRisorse->setText(Q(cpu + "  |  RAM " + platform::FormatFloat("0.0", totale - libera) + " / " +
                        platform::FormatFloat("0.0", totale) + " GB"));
}
