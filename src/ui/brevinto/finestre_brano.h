#pragma once
#include <QObject>

#include <cstdint>
#include <string>

#include "analysis/midi_taglio.h"
#include "platform/qt/controlli.h"

class TFbrevinto;

// The Brevinto window's preview windows: the combo cb_finestra with the 60-second windows of a
// long song, the user's choice remembered per song, the quick preview of a chosen window and
// the reset of the song's own options. The windows themselves are worked out in
// pipeline/finestre_preascolto.h.
class TFinestreBrano : public QObject {
    Q_OBJECT
public:
    explicit TFinestreBrano(TFbrevinto& finestra);

    // cb_finestra refilled for the current song. mediane: see FinestrePreascolto.
    void AggiornaFinestrePreascolto(TMedianeMidi* mediane = nullptr);
    void FinestraPreascoltoMouseDown();
    void FinestraPreascoltoChange();
    bool FinestraPreascoltoScelta(int32_t& indice, double& inizio, double& durata);
    void AnteprimaRapidaFinestra(int32_t indice, double inizio, double durata);
    void AzzeraOpzioniBrano();

    platform::ComboAdattata* cb_finestra;  // its "Tag" property holds the number of window items
    bool RicostruzioneFinestre = false;    // the combo is being refilled: changes are not the user's
    std::string FinestraSceltaMidi;        // the song of the user's last choice
    int32_t FinestraSceltaIndice = -1;     // that choice, -1 for none
    int32_t FinestraSceltaVoci = 0;        // the combo's item count when it was made

private:
    TFbrevinto& finestra_;
};
