// The Brevinto window's "Pre-Ascolta" button: it gathers the controls and hands the preview
// to pipeline/preascolto.h, with the player, the estimate and the rule proposals of the
// window behind its callbacks.
#include <QLabel>
#include <QPushButton>

#include <exception>
#include <stdexcept>

#include "pipeline/lettore_preascolto.h"
#include "pipeline/preascolto.h"
#include "pipeline/stima_preascolto.h"
#include "platform/dialoghi.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/proposte_finestra.h"

void TFbrevinto::CreaControlliPreascolto() {
    bt_preascolta = new QPushButton(this);
    bt_preascolta->setObjectName(QStringLiteral("bt_preascolta"));
    bt_preascolta->setGeometry(Sc(24), Sc(300), Sc(104), Sc(36));
    connect(bt_preascolta, &QPushButton::clicked, this, platform::Protetto([this] { bt_preascoltaClick(); }));
    Lettore->HookPreascolta = [this] { bt_preascoltaClick(); };
}

void TFbrevinto::bt_preascoltaClick() {
    const TTestiGriglia griglia = P_sf2->TestiGriglia();
    const TControlliCreaFile controlli = ControlliJob(griglia);
    TFinestraClicPreascolto f;
    f.AllineaGriglia = [this] { AllineaGrigliaAlMotore(); };
    f.ForzaTerminazioneProcesso = [this] { ForzaTerminazioneProcesso(); };
    f.AggiornaStato = [this](bool occupato) { AggiornaStato(occupato); };
    f.ControlliFirma = [this] { return ControlliFirma(); };
    // A cached preview that cannot be played is simply made again.
    f.RiproduciDallaCache = [this](const std::string& wav, const std::string& etichetta) {
        return AvviaRiproduzione(Job, Lettore->FinestraLettore(), wav, etichetta).Avviata();
    };
    f.ProponiRegoleDaPreascolto = [this] { return ProponiRegoleDaPreascoltoFinestra(*this, false); };
    f.AccodaRilancio = [this] { Lettore->AccodaRilancioPreascolto(); };
    f.FinestraPreascoltoScelta = [this](int32_t& indice, double& inizio, double& durata) {
        return Finestre->FinestraPreascoltoScelta(indice, inizio, durata);
    };
    f.AnteprimaRapidaFinestra = [this](int32_t indice, double inizio, double durata) {
        Finestre->AnteprimaRapidaFinestra(indice, inizio, durata);
    };

    TFinestraPreascolto& studio = f.Studio;
    studio.PercorsoIni = PercorsoIni;
    studio.Stato = [this](const std::string& testo) { Label10->setText(QString::fromStdString(testo)); };
    studio.TestoStato = [this] { return Label10->text().toStdString(); };
    // A preview the user asked for never ends in silence: without ffplay they are told.
    f.SoloMisuraExport = EsportaMidi->SoloMisuraExport;
    TOpzioniRiproduzione misura;
    misura.SoloPreparazione = EsportaMidi->SoloMisuraExport;
    studio.AvviaRiproduzione = [this, misura](const std::string& wav, const std::string& etichetta) {
        const TAvvioRiproduzione avvio = AvviaRiproduzione(Job, Lettore->FinestraLettore(), wav, etichetta, misura);
        if (avvio.Esito == TEsitoRiproduzione::ErroreAvvio) throw std::runtime_error(avvio.Errore);
        if (avvio.Esito == TEsitoRiproduzione::FFplayMancante)
            platform::MostraMessaggio("Errore: ffplay non trovato.", platform::TipoMessaggio::tmErrore);
        return avvio.Avviata();
    };
    studio.AvviaStimaPreascolto = [](int32_t motore, const std::string& midi, uint64_t inizioMs) {
        AvviaStimaPreascolto(PercorsoStimaPreascolto(), motore, midi, inizioMs);
    };
    studio.SalvaStimaPreascolto = [](int32_t motore, uint64_t ms) {
        SalvaStimaPreascolto(PercorsoStimaPreascolto(), motore, static_cast<int64_t>(ms));
    };
    studio.TestoAvanzamentoPreascolto = [this] { return Lettore->TestoAvanzamentoPreascolto(); };
    studio.SoundFontMancantiPreascolto = &StatoStimaPreascolto().SoundFontMancantiPreascolto;

    TFinestraPreascoltoZero& zero = f.MotoreZero;
    zero.PercorsoIni = PercorsoIni;
    zero.Stato = studio.Stato;
    zero.TestoStato = studio.TestoStato;
    zero.AggiornaStato = f.AggiornaStato;
    zero.SoloMisuraExport = EsportaMidi->SoloMisuraExport;
    zero.AvviaLettore = [this](TStatoJobBrevinto& stato, const std::string& wav, const std::string& etichetta,
                               const TOpzioniRiproduzione& opzioni) {
        return AvviaRiproduzione(stato, Lettore->FinestraLettore(), wav, etichetta, opzioni);
    };
    try {
        Preascolta(Job, controlli, f);
    } catch (const std::exception& e) {
        // The job has cleaned up; an exception must not leave the event loop.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}
