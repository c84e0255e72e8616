#pragma once
#include <QGroupBox>
#include <functional>

#include "ai/macchina_ia.h"

class QLabel;
class QProgressBar;

// The progress block of the "Inventa da audio" window: the progress bar, the status text, the
// note on the time a run takes, and the machine's load.
class TStatoInventa : public QGroupBox {
public:
    explicit TStatoInventa(QWidget* genitore);

    void AggiornaLingua();
    // "CPU <p>%", then "  |  RAM <used> / <total> GB" when the probe knows both figures
    // (total or available GB, -1 unknown); empty when it knows neither.
    void AggiornaRisorse(const std::function<double(bool totale)>& sondaMemoria);

    QProgressBar* FAvanzamento;
    QLabel* FStatus;
    QLabel* FTempoResiduo;
    QLabel* FRisorse;

private:
    TCampioneCpu cpu_;
};
