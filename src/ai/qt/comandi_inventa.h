#pragma once
#include <QWidget>

namespace platform {
class Pannello;
}

// The command row at the foot of the "Inventa da audio" window: the two runs, the hand-offs
// to Velisto, Dalvento and the lyrics editor, Cancel (in the place of Velisto while a run
// goes) and Close.
class TComandiInventa : public QWidget {
public:
    explicit TComandiInventa(QWidget* genitore);

    void AggiornaLingua();
    // While a run goes only Cancel and Close are there; the hand-offs need `pronto` (a result
    // with its saved lyrics).
    void AggiornaPulsanti(bool occupato, bool pronto);

    platform::Pannello* FGenera;
    platform::Pannello* FBtnBase;
    platform::Pannello* FApriVelisto;
    platform::Pannello* FApriDalvento;
    platform::Pannello* FBtnTesti;
    platform::Pannello* FBtnAnnulla;
    platform::Pannello* FBtnChiudi;
};
