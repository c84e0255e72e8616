// The Brevinto window's single-channel preview: the button under the channel grid and the
// grid's selected row it acts on. The job is in pipeline/preascolto_canale.h.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <algorithm>
#include <exception>

#include "pipeline/preascolto_canale.h"
#include "platform/dialoghi.h"
#include "platform/qt/tema.h"
#include "ui/brevinto.h"
#include "platform/qt/chiamate_accodate.h"

void TFbrevinto::CreaControlliCanale() {
    bt_preascoltacanale = new QPushButton(this);
    bt_preascoltacanale->setObjectName(QStringLiteral("bt_preascoltacanale"));
    bt_preascoltacanale->setGeometry(Sc(600), Sc(566), Sc(150), Sc(28));
    bt_preascoltacanale->setEnabled(false);  // the "Globale" row is selected at first
    connect(bt_preascoltacanale, &QPushButton::clicked, this, platform::Protetto([this] { bt_preascoltacanaleClick(); }));
    // A channel row selects the channel to preview; the header row changes nothing.
    connect(sg_canaliConfig, &QTableWidget::currentCellChanged, this, platform::Protetto([this](int riga, int, int, int) {
        if (riga > 0) RigaSelezionata = riga;
        bt_preascoltacanale->setEnabled(riga > 1);
    }));
}

void TFbrevinto::bt_preascoltacanaleClick() { PreascoltaSingoloCanale(); }

void TFbrevinto::PreascoltaSingoloCanale() {
    const TTestiGriglia griglia = TestiGriglia();
    const TControlliCreaFile controlli = ControlliJob(griglia);
    TFinestraPreascoltoCanale finestra;
    finestra.PercorsoIni = PercorsoIni;
    // The job reads the grid's banks, volumes, mutes and octaves, which the alignment leaves
    // alone, so the copy taken above stays valid.
    finestra.AllineaGriglia = [this] { AllineaGrigliaAlMotore(); };
    finestra.Stato = [this](const std::string& testo) { Label10->setText(QString::fromStdString(testo)); };
    finestra.TestoStato = [this] { return Label10->text().toStdString(); };
    finestra.AggiornaStato = [this](bool occupato) { AggiornaStato(occupato); };
    finestra.Lettore = FinestraLettore();
    try {
        ::PreascoltaSingoloCanale(Job, controlli, RigaSelezionata, finestra);
    } catch (const std::exception& e) {
        // The job has cleaned up; an exception must not leave the event loop.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}
