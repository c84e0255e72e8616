#include "ui/brevinto.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>

#include "app/lingua_avvio.h"
#include "app/messaggi.h"
#include "app/operazioni_in_corso.h"
#include "app/percorsi_programmi.h"
#include "app/aiuto.h"
#include "platform/cede_ui.h"
#include "platform/qt/tema.h"

TFbrevinto* FBrevinto = nullptr;

void PompaEventiUI() { QCoreApplication::processEvents(); }

void TerminaProcessiAllUscita() {
    if (FBrevinto == nullptr) return;
    FBrevinto->FermaProcessoInCorso();
    FBrevinto = nullptr;
}

TFbrevinto::TFbrevinto(QWidget* genitore)
    : QWidget(genitore),
      f_midikar(new platform::CampoFile(this)),
      Label1(new QLabel(this)),
      PopupMenu1(new QMenu(this)),
      AiutoMenu(new QAction(this)) {
    FormCreate();
}

TFbrevinto::~TFbrevinto() {
    TogliFinestraOperazioni(foBrevinto);
    if (FBrevinto == this) FBrevinto = nullptr;
}

void TFbrevinto::FormCreate() {
    setObjectName(QStringLiteral("FBrevinto"));
    HookCedeUI = PompaEventiUI;
    for (const std::string* programma : {&PathFFmpeg, &PathFFplay, &PathFluidsynth}) AssicuraEseguibile(*programma);
    RegistraFinestraOperazioni(foBrevinto, [this] { return OperazioneInCorso(); });

    f_midikar->setObjectName(QStringLiteral("f_midikar"));
    f_midikar->Filtri = {{"File MIDI/KAR", {"mid", "midi", "kar"}}};
    f_midikar->OnChange = [this](QObject* mittente) { FileNameEditChange(mittente); };
    Label1->setObjectName(QStringLiteral("Label1"));
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    AiutoMenu->setObjectName(QStringLiteral("AiutoMenu"));
    PopupMenu1->addAction(AiutoMenu);
    connect(AiutoMenu, &QAction::triggered, this, [this] { AiutoClick(); });

    setWindowTitle(QStringLiteral("Brevinto"));
    resize(Sc(1100), Sc(720));
    TemaApplicaGenerico(this);
    TemaEtichetta(Label1, Sc(24), Sc(20), Sc(500), Sc(20), TemaTxt, true, -Sc(13), false);
    TemaCampoFile(f_midikar, Sc(24), Sc(44), Sc(600));
    AggiornaTestiForm();
}

bool TFbrevinto::ChiusuraControllata() {
    if (!OperazioneInCorso()) return true;
    AvvisaOperazioneInCorso();
    return false;
}

void TFbrevinto::AggiornaTestiForm() {
    Label1->setText(QString::fromStdString(TestoLingua("Seleziona il file midi/kar:", "Select the MIDI/KAR file:")));
    f_midikar->TitoloDialogo = TestoLingua("Seleziona il file midi/kar", "Select the MIDI/KAR file");
    AiutoMenu->setText(QString::fromStdString(GetLocString("rsMenuAiuto")));
}

void TFbrevinto::FileNameEditChange(QObject*) {
    // The song is loaded by the window's song handling, which reads f_midikar.
}

void TFbrevinto::FermaProcessoInCorso() { ProcessoInCorso.Ferma(); }

void TFbrevinto::FormClose() { FermaProcessoInCorso(); }

void TFbrevinto::closeEvent(QCloseEvent* evento) {
    if (!ChiusuraControllata()) {
        evento->ignore();
        return;
    }
    FormClose();
    evento->accept();
}

void TFbrevinto::contextMenuEvent(QContextMenuEvent* evento) { PopupMenu1->exec(evento->globalPos()); }

void TFbrevinto::AiutoClick() { ApriHelp("brevinto.html", ""); }
