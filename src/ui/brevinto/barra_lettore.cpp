/*
 * Connects the clock label, the seek buttons and the timer to the preview player's free functions.
 * Each command hands over the window's Job together with a freshly built set of callbacks, and
 * through these the player writes to the labels, the timer and the input state. Playback state
 * stays in Job, so this class holds only controls and hooks. A restart stops playback before it
 * calls HookPreascolta.
 */
#include "ui/brevinto/barra_lettore.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "platform/tempo.h"
#include "ui/brevinto.h"

namespace {

constexpr int kIntervalloTimerTempoMs = 500;
constexpr int32_t kPassoSeekSec = 30;

}  // namespace

// The window is the Qt parent of this object and of its controls, so it deletes them all and no
// destructor is needed.
TBarraLettore::TBarraLettore(TFbrevinto& finestra)
    : QObject(&finestra),
      TimerTempo(new QTimer(&finestra)),
      bt_indietro30(new QPushButton(QStringLiteral("<< 30 sec"), &finestra)),
      bt_avanti30(new QPushButton(QStringLiteral(">> 30 sec"), &finestra)),
      l_tempo(new QLabel(QStringLiteral("00:00"), &finestra)),
      finestra_(finestra) {
    setObjectName(QStringLiteral("Lettore"));
    TimerTempo->setObjectName(QStringLiteral("TimerTempo"));
    TimerTempo->setInterval(kIntervalloTimerTempoMs);
    connect(TimerTempo, &QTimer::timeout, this, platform::Protetto([this] { TimerTempoTimer(); }));

    bt_indietro30->setObjectName(QStringLiteral("bt_indietro30"));
    bt_indietro30->setGeometry(Sc(346), Sc(300), Sc(70), Sc(17));
    connect(bt_indietro30, &QPushButton::clicked, this, platform::Protetto([this] { bt_indietro30Click(); }));
    bt_avanti30->setObjectName(QStringLiteral("bt_avanti30"));
    // The two 17-high buttons with a gap of 2 fill 300 to 336, the same height as the 36-high
    // clock label beside them.
    bt_avanti30->setGeometry(Sc(346), Sc(319), Sc(70), Sc(17));
    connect(bt_avanti30, &QPushButton::clicked, this, platform::Protetto([this] { bt_avanti30Click(); }));

    l_tempo->setObjectName(QStringLiteral("l_tempo"));
    TemaEtichetta(l_tempo, Sc(422), Sc(300), Sc(112), Sc(36), TemaMut, true, -Sc(14), false);
}

// The callbacks capture this object, so the returned set must not be used after it is destroyed.
TFinestraLettore TBarraLettore::FinestraLettore() {
    TFinestraLettore f;
    f.Tempo = [this](const std::string& testo) {
        if (l_tempo) l_tempo->setText(QString::fromStdString(testo));
    };
    f.Stato = [this](const std::string& testo) { finestra_.Label10->setText(QString::fromStdString(testo)); };
    f.AggiornaStato = [this](bool occupato) { finestra_.AggiornaStato(occupato); };
    // Calling start() on a running QTimer restarts its interval, so repeated requests less than
    // 500 ms apart would keep putting off the tick. An active timer is therefore left alone.
    f.Timer = [this](bool attivo) {
        if (!attivo)
            TimerTempo->stop();
        else if (!TimerTempo->isActive())
            TimerTempo->start();
    };
    // The hook is tested at each call, so one set later also works for callback sets already
    // handed out.
    f.AggiornaTestiSync = [this](double secondi) {
        if (HookTestiSync) HookTestiSync(secondi);
    };
    return f;
}

void TBarraLettore::bt_indietro30Click() { SpostaRiproduzione(finestra_.Job, FinestraLettore(), -kPassoSeekSec); }

void TBarraLettore::bt_avanti30Click() { SpostaRiproduzione(finestra_.Job, FinestraLettore(), kPassoSeekSec); }

// The leading :: is needed: inside the class the plain name finds this member, which hides the
// free function.
void TBarraLettore::TimerTempoTimer() { ::TimerTempoTimer(finestra_.Job, FinestraLettore()); }

void TBarraLettore::AggiornaLabelTempo() { ::AggiornaLabelTempo(finestra_.Job, FinestraLettore()); }

void TBarraLettore::SeekPreview(int32_t secondi) { ::SeekPreview(finestra_.Job, FinestraLettore(), secondi); }

void TBarraLettore::ForzaTerminazioneProcesso() { ::ForzaTerminazioneProcesso(finestra_.Job, FinestraLettore()); }

void TBarraLettore::bt_stoppreascoltaClick() { FermaPreascolto(finestra_.Job, FinestraLettore()); }

void TBarraLettore::RilanciaPreascoltoAuto(int64_t /*dati*/) {
    ForzaTerminazioneProcesso();
    if (HookPreascolta) HookPreascolta();
}

// Queuing lets the calling handler return first, so the stop and restart do not run inside it.
void TBarraLettore::AccodaRilancioPreascolto() {
    platform::AccodaChiamata(this, [this] { RilanciaPreascoltoAuto(0); });
}

TColoreStato TBarraLettore::ColoreStatoLabel10() {
    TColoreStato colore;
    colore.Leggi = [this] {
        // rgb() carries alpha in its top byte; the mask drops it, so opaque red 0xFFFF0000 reads
        // as 0xFF0000. Imposta takes the same form, because fromRgb ignores alpha.
        return static_cast<uint32_t>(finestra_.Label10->palette().color(QPalette::WindowText).rgb()) & 0xFFFFFFu;
    };
    colore.Imposta = [this](uint32_t rgb) {
        QPalette tavolozza = finestra_.Label10->palette();
        tavolozza.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
        finestra_.Label10->setPalette(tavolozza);
    };
    return colore;
}

std::string TBarraLettore::TestoAvanzamentoPreascolto() {
    const TColoreStato colore = ColoreStatoLabel10();
    // The callee gets a pointer to a local, valid only during this call.
    return ::TestoAvanzamentoPreascolto(&colore);
}

// Start second plus elapsed wall-clock time: started at 30 and asked 4500 ms later, it gives 34.5.
// It has no check for playback, so the value has a meaning only while the preview plays.
double TBarraLettore::PosizioneRiproduzione() const {
    return finestra_.Job.SecondoInizioRiproduzione +
           static_cast<double>(platform::TickCountMs() - finestra_.Job.TickAvvioRiproduzione) / 1000.0;
}
