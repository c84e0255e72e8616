// The Brevinto window's preview player: the clock, the seek buttons, the Stop button and the
// queued restart of a preview. The logic is in pipeline/lettore_preascolto.h.
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTimer>

#include "pipeline/stima_preascolto.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "ui/brevinto.h"

namespace {

constexpr int kIntervalloTimerTempoMs = 500;
constexpr int32_t kPassoSeekSec = 30;

}  // namespace

void TFbrevinto::CreaControlliLettore() {
    TimerTempo = new QTimer(this);
    TimerTempo->setObjectName(QStringLiteral("TimerTempo"));
    TimerTempo->setInterval(kIntervalloTimerTempoMs);
    connect(TimerTempo, &QTimer::timeout, this, platform::Protetto([this] { TimerTempoTimer(); }));

    bt_indietro30 = new QPushButton(QStringLiteral("<< 30 sec"), this);
    bt_indietro30->setObjectName(QStringLiteral("bt_indietro30"));
    bt_indietro30->setGeometry(Sc(346), Sc(300), Sc(70), Sc(17));
    connect(bt_indietro30, &QPushButton::clicked, this, platform::Protetto([this] { bt_indietro30Click(); }));
    bt_avanti30 = new QPushButton(QStringLiteral(">> 30 sec"), this);
    bt_avanti30->setObjectName(QStringLiteral("bt_avanti30"));
    bt_avanti30->setGeometry(Sc(346), Sc(319), Sc(70), Sc(17));
    connect(bt_avanti30, &QPushButton::clicked, this, platform::Protetto([this] { bt_avanti30Click(); }));

    l_tempo = new QLabel(QStringLiteral("00:00"), this);
    l_tempo->setObjectName(QStringLiteral("l_tempo"));
    TemaEtichetta(l_tempo, Sc(422), Sc(300), Sc(112), Sc(36), TemaMut, true, -Sc(14), false);
}

TFinestraLettore TFbrevinto::FinestraLettore() {
    TFinestraLettore f;
    f.Tempo = [this](const std::string& testo) {
        if (l_tempo) l_tempo->setText(QString::fromStdString(testo));
    };
    f.Stato = [this](const std::string& testo) { Label10->setText(QString::fromStdString(testo)); };
    f.AggiornaStato = [this](bool occupato) { AggiornaStato(occupato); };
    f.Timer = [this](bool attivo) {
        if (!attivo) TimerTempo->stop();
        else if (!TimerTempo->isActive()) TimerTempo->start();
    };
    f.AggiornaTestiSync = [this](double secondi) {
        if (HookTestiSync) HookTestiSync(secondi);
    };
    return f;
}

void TFbrevinto::bt_indietro30Click() { SpostaRiproduzione(Job, FinestraLettore(), -kPassoSeekSec); }

void TFbrevinto::bt_avanti30Click() { SpostaRiproduzione(Job, FinestraLettore(), kPassoSeekSec); }

void TFbrevinto::TimerTempoTimer() { ::TimerTempoTimer(Job, FinestraLettore()); }

void TFbrevinto::AggiornaLabelTempo() { ::AggiornaLabelTempo(Job, FinestraLettore()); }

void TFbrevinto::SeekPreview(int32_t secondi) { ::SeekPreview(Job, FinestraLettore(), secondi); }

void TFbrevinto::ForzaTerminazioneProcesso() { ::ForzaTerminazioneProcesso(Job, FinestraLettore()); }

void TFbrevinto::bt_stoppreascoltaClick() { FermaPreascolto(Job, FinestraLettore()); }

void TFbrevinto::RilanciaPreascoltoAuto(int64_t /*dati*/) {
    ForzaTerminazioneProcesso();
    if (HookPreascolta) HookPreascolta();
}

void TFbrevinto::AccodaRilancioPreascolto() {
    platform::AccodaChiamata(this, [this] { RilanciaPreascoltoAuto(0); });
}

TColoreStato TFbrevinto::ColoreStatoLabel10() {
    TColoreStato colore;
    colore.Leggi = [this] {
        return static_cast<uint32_t>(Label10->palette().color(QPalette::WindowText).rgb()) & 0xFFFFFFu;
    };
    colore.Imposta = [this](uint32_t rgb) {
        QPalette tavolozza = Label10->palette();
        tavolozza.setColor(QPalette::WindowText, QColor::fromRgb(rgb));
        Label10->setPalette(tavolozza);
    };
    return colore;
}

std::string TFbrevinto::TestoAvanzamentoPreascolto() {
    const TColoreStato colore = ColoreStatoLabel10();
    return ::TestoAvanzamentoPreascolto(&colore);
}
