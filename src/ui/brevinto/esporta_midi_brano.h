#pragma once
#include <QObject>

#include <string>

#include "pipeline/esporta_midi.h"

class QDialog;
class TFbrevinto;

// The Brevinto window's "Esporta MIDI corretto": the options dialog, the balance taken from
// the preview cache or measured by a preview that plays nothing, and the hand-over of the
// window's controls to pipeline/esporta_midi.h.
class TEsportaMidiBrano : public QObject {
    Q_OBJECT
public:
    explicit TEsportaMidiBrano(TFbrevinto& finestra);

    // The song as the renderers play it, beside the source.
    void bt_esportaMidiClick();
    void bt_exportMidiOkClick();
    void bt_exportMidiAnnullaClick();

    // The options dialog while it is open.
    QDialog* DialogoEsportaMidi = nullptr;
    // True only around the export's measuring run of "Pre-Ascolta": no playback, no proposal.
    bool SoloMisuraExport = false;

private:
    // The export's four choices from its dialog; false when it was not confirmed.
    bool ChiediSceltaEsportaMidi(TSceltaEsportaMidi& scelta);
    // The balance of the preview cache under the current signature.
    bool BilanciamentoDaCache(const std::string& midi, TBilanciamentoEsporta& bilancio);

    TFbrevinto& finestra_;
};
