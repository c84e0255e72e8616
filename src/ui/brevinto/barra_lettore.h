#pragma once
#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

#include "pipeline/lettore_preascolto.h"
#include "pipeline/stima_preascolto.h"

class QLabel;
class QPushButton;
class QTimer;
class TFbrevinto;

// The Brevinto window's preview player: its clock label and timer, the two seek buttons and
// the queued restart of a preview. The controls sit in the window's action bar; the player's
// state is the window's job state, run by pipeline/lettore_preascolto.h.
class TBarraLettore : public QObject {
    Q_OBJECT
public:
    explicit TBarraLettore(TFbrevinto& finestra);

    // What the player and the jobs write into the window while they play.
    TFinestraLettore FinestraLettore();
    void bt_indietro30Click();
    void bt_avanti30Click();
    void TimerTempoTimer();
    void AggiornaLabelTempo();
    void SeekPreview(int32_t secondi);
    void ForzaTerminazioneProcesso();
    // The Stop button: asks the running job to stop, stops playback and resets the clock.
    void bt_stoppreascoltaClick();
    // Stops playback, then starts "Pre-Ascolta" again through HookPreascolta.
    void RilanciaPreascoltoAuto(int64_t dati);
    // Places RilanciaPreascoltoAuto(0) on the event loop's queue.
    void AccodaRilancioPreascolto();
    // The studio preview's status suffix, turning Label10 red while banks are missing; the
    // job code reaches Label10's colour through ColoreStatoLabel10.
    std::string TestoAvanzamentoPreascolto();
    TColoreStato ColoreStatoLabel10();
    // The second of the played WAV as the player's clock counts it.
    double PosizioneRiproduzione() const;

    // What the queued restart starts: the window's "Pre-Ascolta" (tests put an observer here).
    std::function<void()> HookPreascolta;
    // The synced lyrics at a second of the played WAV; nothing while unset.
    std::function<void(double)> HookTestiSync;

    QTimer* TimerTempo;
    QPushButton* bt_indietro30;
    QPushButton* bt_avanti30;
    QLabel* l_tempo;

private:
    TFbrevinto& finestra_;
};
