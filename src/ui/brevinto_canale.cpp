// The Brevinto window's single-channel preview of the grid's selected row; the button is the
// channel panel's and the job is in pipeline/preascolto_canale.h.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include <algorithm>
#include <exception>

#include "pipeline/preascolto_canale.h"
#include "platform/dialoghi.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/tema.h"
#include "ui/brevinto.h"
#include "ui/brevinto/pannello_canali.h"

void TFbrevinto::bt_preascoltacanaleClick() { PreascoltaSingoloCanale(); }

void TFbrevinto::PreascoltaSingoloCanale() {
    const TTestiGriglia griglia = P_sf2->TestiGriglia();
    const TControlliCreaFile controlli = ControlliJob(griglia);
    TFinestraPreascoltoCanale finestra;
    finestra.PercorsoIni = PercorsoIni;
    // The job reads the grid's banks, volumes, mutes and octaves, which the alignment leaves
    // alone, so the copy taken above stays valid.
    finestra.AllineaGriglia = [this] { AllineaGrigliaAlMotore(); };
    finestra.Stato = [this](const std::string& testo) { Label10->setText(QString::fromStdString(testo)); };
    finestra.TestoStato = [this] { return Label10->text().toStdString(); };
    finestra.AggiornaStato = [this](bool occupato) { AggiornaStato(occupato); };
    finestra.Lettore = Lettore->FinestraLettore();
    try {
        ::PreascoltaSingoloCanale(Job, controlli, P_sf2->RigaSelezionata, finestra);
    } catch (const std::exception& e) {
        // The job has cleaned up; an exception must not leave the event loop.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
    }
}
