/*
 * Runs the song archive window on top of the global StatoArchivio, which must describe the kind to
 * show before the window is built. Ricarica reads the entries into Voci, sorts them and flags the
 * unusable ones in Mancanti; Riempi turns the entries that match the search text into rows, and
 * each row carries its index in Voci back to the click handlers. Handlers that change the archive
 * call Ricarica again, so rows and indices are rebuilt together. A scan runs on the interface
 * thread and processes events as it goes, so ScansioneInCorso and AnnullaScansione govern the
 * clicks that arrive in the middle of it.
 */
#include "app/qt/archivio_finestra.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "services/archivio_media.h"
#include "services/cartelle.h"
#include "services/lingua_avvio.h"
#include "services/scansione_archivio.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/nomi_percorso.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/chiamate_accodate.h"

namespace {

QString T(const std::string& italiano, const std::string& inglese) {
    return QString::fromStdString(TestoLingua(italiano, inglese));
}

// The template may hold at most two conversions, both "%d". Each can grow from 2 characters to 11
// (a negative ten-digit number), so the text gains at most 18 characters plus the terminating
// zero, which the extra 32 bytes cover.
std::string Formatta(const std::string& modello, int32_t a, int32_t b) {
    std::vector<char> testo(modello.size() + 32);
    std::snprintf(testo.data(), testo.size(), modello.c_str(), a, b);
    return testo.data();
}

// An entry without a date gives an empty cell. Otherwise the numbers are padded with zeros, so
// hour 9 and minute 7 show as "09:07".
QString DataVoce(const TDataOra& d) {
    if (d.Vuota()) return {};
    return QString::asprintf("%02d/%02d/%04d %02d:%02d", d.Giorno, d.Mese, d.Anno, d.Ora, d.Minuto);
}

// The handler runs inside GestisciErrori, so an exception from it does not travel through Qt's
// signal code. Passing the window as context ends the connection when the window is destroyed.
void Collega(QPushButton* pulsante, TFrmArchivio* finestra, void (TFrmArchivio::*azione)()) {
    QObject::connect(pulsante, &QPushButton::clicked, finestra,
                     [finestra, azione] { platform::GestisciErrori([finestra, azione] { (finestra->*azione)(); }); });
}

QPushButton* Pulsante(QWidget* genitore, const char* nome, const QString& testo) {
    auto* pulsante = new QPushButton(testo, genitore);
    pulsante->setObjectName(QString::fromLatin1(nome));
    // In a dialog, a push button with auto-default takes over the Enter key when it gets the
    // focus. Turning it off leaves Enter to BtnCarica, which the constructor makes the default
    // button.
    pulsante->setAutoDefault(false);
    return pulsante;
}

}  // namespace

TFrmArchivio::TFrmArchivio(QWidget* proprietario)
    : QDialog(proprietario),
      Cerca(new QLineEdit(this)),
      Lista(new QTreeWidget(this)),
      LblRadice(new QLabel(this)),
      LblStato(new QLabel(this)),
      BtnCarica(Pulsante(this, "BtnCarica", T("Carica brano", "Load song"))),
      BtnRimuovi(Pulsante(this, "BtnRimuovi", T("Togli dall'elenco", "Remove from list"))),
      BtnChiudi(Pulsante(this, "BtnChiudi", T("Chiudi", "Close"))),
      BtnScansiona(Pulsante(this, "BtnScansiona", T("Scansiona cartella...", "Scan folder..."))),
      BtnRadice(Pulsante(this, "BtnRadice", T("Cartella radice brani...", "Songs root folder..."))),
      BtnImporta(Pulsante(this, "BtnImporta", T("Importa da altri sistemi", "Import from other systems"))) {
    setObjectName(QStringLiteral("FrmArchivio"));
    switch (StatoArchivio.FormatoCorrente) {
        case arMP3: setWindowTitle(T("Archivio Brani MP3", "MP3 song archive")); break;
        case arVideo: setWindowTitle(T("Archivio Brani Video", "Video song archive")); break;
        default: setWindowTitle(T("Archivio Brani Midi", "MIDI song archive")); break;
    }
    resize(820, 540);
    setMinimumSize(640, 360);
    platform::ApriNelloSchermo(this);

    Cerca->setObjectName(QStringLiteral("Cerca"));
    Cerca->setPlaceholderText(T("Cerca per nome o cartella...", "Search by name or folder..."));
    connect(Cerca, &QLineEdit::textChanged, this, platform::Protetto([this] { Riempi(); }));

    Lista->setObjectName(QStringLiteral("Lista"));
    Lista->setRootIsDecorated(false);
    Lista->setSelectionMode(QAbstractItemView::SingleSelection);
    Lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Lista->setHeaderLabels({T("Brano", "Song"), T("Cartella", "Folder"), T("Ultimo uso", "Last used"), T("Usi", "Uses")});
    Lista->setColumnWidth(0, 260);
    Lista->setColumnWidth(1, 300);
    Lista->setColumnWidth(2, 120);
    Lista->setColumnWidth(3, 50);
    connect(Lista, &QTreeWidget::itemSelectionChanged, this, platform::Protetto([this] { AggiornaPulsanti(); }));
    connect(Lista, &QTreeWidget::itemDoubleClicked, this,
            [this] { platform::GestisciErrori([this] { CaricaClick(); }); });

    LblRadice->setObjectName(QStringLiteral("LblRadice"));
    QFont corsivo = LblRadice->font();
    corsivo.setItalic(true);
    LblRadice->setFont(corsivo);
    LblStato->setObjectName(QStringLiteral("LblStato"));

    BtnCarica->setDefault(true);
    Collega(BtnCarica, this, &TFrmArchivio::CaricaClick);
    Collega(BtnRimuovi, this, &TFrmArchivio::RimuoviClick);
    Collega(BtnChiudi, this, &TFrmArchivio::ChiudiClick);
    Collega(BtnScansiona, this, &TFrmArchivio::ScansionaClick);
    Collega(BtnRadice, this, &TFrmArchivio::RadiceClick);
    Collega(BtnImporta, this, &TFrmArchivio::ImportaClick);

    // The controls are placed and filled only now that they all exist: Ricarica goes on to Riempi
    // and AggiornaPulsanti, which touch the search box, the list, the status line and the buttons.
    Disponi();
    AggiornaInfo();
    Ricarica();
    AggiornaPulsanti();
}

// Places everything by hand, with the lower rows measured from the bottom edge, so the list alone
// takes up a change in height. At a height of 540 the list covers 46 to 406 and the root label
// starts at 414.
void TFrmArchivio::Disponi() {
    const int w = width();
    const int h = height();
    Cerca->setGeometry(12, 12, w - 24, 26);
    Lista->setGeometry(12, 46, w - 24, h - 180);
    LblRadice->setGeometry(12, h - 126, w - 24, 18);
    LblStato->setGeometry(12, h - 106, w - 24, 18);
    BtnCarica->setGeometry(12, h - 84, 130, 32);
    BtnRimuovi->setGeometry(152, h - 84, 150, 32);
    BtnChiudi->setGeometry(w - 122, h - 84, 110, 32);
    BtnScansiona->setGeometry(12, h - 46, 190, 32);
    BtnRadice->setGeometry(212, h - 46, 210, 32);
    BtnImporta->setGeometry(432, h - 46, 250, 32);
}

void TFrmArchivio::resizeEvent(QResizeEvent* evento) {
    QDialog::resizeEvent(evento);
    Disponi();
}

// Gives an index into Voci, not a row number, since the filter may hide entries; -1 when no row is
// selected.
int TFrmArchivio::IndiceSelezionato() const {
    const QList<QTreeWidgetItem*> scelti = Lista->selectedItems();
    if (scelti.isEmpty()) return -1;
    return scelti.front()->data(0, Qt::UserRole).toInt();
}

// During a scan everything here is disabled so that no handler changes the archive under it.
// BtnScansiona is left out on purpose of this list: it must stay clickable, because it then serves
// to cancel.
void TFrmArchivio::AggiornaPulsanti() {
    const bool libera = !ScansioneInCorso;
    const bool riga = !Lista->selectedItems().isEmpty();
    BtnCarica->setEnabled(libera && riga);
    BtnRimuovi->setEnabled(libera && riga);
    BtnChiudi->setEnabled(libera);
    BtnRadice->setEnabled(libera);
    BtnImporta->setEnabled(libera);
    Cerca->setEnabled(libera);
    Lista->setEnabled(libera);
}

void TFrmArchivio::AggiornaInfo() {
    const std::string& radice = StatoArchivio.RadiceBrani;
    LblRadice->setText(!radice.empty()
                           ? T("Radice brani: ", "Songs root: ") + QString::fromStdString(radice)
                           : T("Radice brani non impostata: i percorsi sono assoluti e l'importazione da altri "
                               "sistemi non e' possibile.",
                               "Songs root not set: paths are absolute and importing from other systems is not "
                               "possible."));
}

// Mancanti runs parallel to Voci, so it is filled after the sort; sorting later would put the
// flags on the wrong songs. The disk is checked here and not in Riempi, which runs again at each
// change of the search text.
void TFrmArchivio::Ricarica() {
    Voci = CaricaArchivio();
    OrdinaVociPerNome(Voci);
    Mancanti.assign(Voci.size(), false);
    for (size_t i = 0; i < Voci.size(); ++i) {
        // A MIDI file only has to exist, while the other kinds must also pass
        // MediaValidoPerArchivio, the same test CaricaClick applies before it accepts a song.
        Mancanti[i] = StatoArchivio.FormatoCorrente == arMidi
                          ? !platform::FileEsiste(Voci[i].Percorso)
                          : !MediaValidoPerArchivio(Voci[i].Percorso, StatoArchivio.FormatoCorrente);
    }
    Riempi();
}

// Rebuilds the rows from Voci and Mancanti without reading the archive again. Clearing the list
// also drops the selection, hence the call to AggiornaPulsanti at the end.
void TFrmArchivio::Riempi() {
    const std::string filtro = Cerca->text().toStdString();
    // Painting is held back until all rows are in, so a long list is drawn once.
    Lista->setUpdatesEnabled(false);
    Lista->clear();
    int32_t mostrate = 0;
    for (size_t i = 0; i < Voci.size(); ++i) {
        const TVoceArchivio& voce = Voci[i];
        if (!VoceCorrispondeFiltro(voce, filtro)) continue;
        const std::filesystem::path percorso(voce.Percorso);
        const std::string cartella(CartellaInPercorso(voce.Percorso));
        auto* riga = new QTreeWidgetItem(Lista);
        riga->setText(0, QString::fromStdString(percorso.stem().string()));
        riga->setText(1, QString::fromStdString(cartella));
        riga->setText(2, DataVoce(voce.UltimoUso));
        riga->setText(3, QString::number(voce.Utilizzi));
        // The row keeps its place in Voci: if the filter hides entries 0 and 1, the first visible
        // row stores 2, and IndiceSelezionato returns 2 for it.
        riga->setData(0, Qt::UserRole, static_cast<int>(i));
        if (Mancanti[i]) {
            for (int colonna = 0; colonna < 4; ++colonna) riga->setForeground(colonna, QColor(255, 0, 0));
        }
        ++mostrate;
    }
    Lista->setUpdatesEnabled(true);
    // While a scan runs the status line belongs to its progress text.
    if (!ScansioneInCorso) {
        LblStato->setText(QString::fromStdString(
            Formatta(TestoLingua("%d brani (%d mostrati). In rosso: file o abbinamento non piu' presente.",
                                 "%d songs (%d shown). In red: file or companion file no longer there."),
                     static_cast<int32_t>(Voci.size()), mostrate)));
    }
    AggiornaPulsanti();
}

// Checks the disk again instead of relying on Mancanti, which dates from the last Ricarica. When
// the file or its companion is missing, a message is shown and the window stays open for another
// choice.
void TFrmArchivio::CaricaClick() {
    const int indice = IndiceSelezionato();
    // A double click gets here without passing through the button's enabled state, so the index is
    // checked again; -1 means nothing is selected.
    if (indice < 0 || indice >= static_cast<int>(Voci.size())) return;
    const std::string& percorso = Voci[static_cast<size_t>(indice)].Percorso;
    if (!platform::FileEsiste(percorso)) {
        platform::MostraMessaggio(TestoLingua("Il file non e' piu' presente:", "The file is no longer there:") + "\n" +
                                  percorso);
        return;
    }
    const TFormatoArchivio formato = StatoArchivio.FormatoCorrente;
    if (formato == arMidi || MediaValidoPerArchivio(percorso, formato)) {
        // Stored before accept(), because ScegliBranoDaArchivio reads it as soon as exec()
        // returns.
        PercorsoScelto = percorso;
        accept();
        return;
    }
    platform::MostraMessaggio(formato == arMP3 ? TestoLingua("Manca il file TXT omonimo nella stessa cartella.",
                                                             "The matching TXT file is missing from this folder.")
                                               : TestoLingua("Manca il file SRT omonimo nella stessa cartella.",
                                                             "The matching SRT file is missing from this folder."));
}

void TFrmArchivio::RimuoviClick() {
    const int indice = IndiceSelezionato();
    if (indice < 0 || indice >= static_cast<int>(Voci.size())) return;
    // Held as a copy, so the path stays valid whatever happens to Voci while the question is open.
    const std::string percorso = Voci[static_cast<size_t>(indice)].Percorso;
    const platform::RispostaMessaggio risposta = platform::DialoghiAttivi().Messaggio(
        TestoLingua("Togli dall'elenco", "Remove from list"),
        TestoLingua("Tolgo dall'archivio questo brano? I file non vengono cancellati.",
                    "Remove this song from the archive? No files are deleted.") +
            "\n" + percorso,
        platform::TipoMessaggio::tmConferma, platform::PulsantiMessaggio::pmSiNo);
    if (risposta != platform::RispostaMessaggio::rmSi) return;
    RimuoviDaArchivio(percorso);
    Ricarica();
}

// A cancelled folder choice changes nothing. Otherwise the root is set first, then the label and
// the list are refreshed, in that order, from the new state.
void TFrmArchivio::RadiceClick() {
    const auto cartella = platform::DialoghiAttivi().ScegliCartella(
        TestoLingua("Scegli la cartella radice dei tuoi brani (es. la cartella Musica o quella dei MIDI)",
                    "Choose the root folder of your songs (e.g. the Music folder or the MIDI folder)"),
        StatoArchivio.RadiceBrani);
    if (!cartella) return;
    ImpostaRadiceBrani(*cartella);
    AggiornaInfo();
    Ricarica();
}

// Importing needs a root, so without one the user is told to set it and nothing is read. The two
// counters are filled in by ImportaDaAltriSistemi, whose false result is reported as no other
// archives being found.
void TFrmArchivio::ImportaClick() {
    if (StatoArchivio.RadiceBrani.empty()) {
        platform::MostraMessaggio(
            TestoLingua("Prima imposta la \"Cartella radice brani\": serve a ricostruire i percorsi degli altri "
                        "sistemi.",
                        "First set the \"Songs root folder\": it is needed to rebuild the paths of the other "
                        "systems."));
        return;
    }
    int32_t importati = 0;
    int32_t nonImportabili = 0;
    if (!ImportaDaAltriSistemi(importati, nonImportabili)) {
        const std::string& archivio = StatoArchivio.PercorsoArchivio;
        platform::MostraMessaggio(
            TestoLingua("Non ci sono archivi di altri sistemi in:", "There are no archives from other systems in:") +
            "\n" + std::string(CartellaInPercorso(archivio)));
        return;
    }
    Ricarica();
    // Written after Ricarica, because Riempi puts the song count in the same label and would wipe
    // out the result.
    LblStato->setText(QString::fromStdString(
        Formatta(TestoLingua("Importati %d brani; %d non importabili (MIDI non trovato sotto la radice).",
                             "Imported %d songs; %d not importable (MIDI not found under the root)."),
                 importati, nonImportabili)));
}

// Goes straight to the base class, past the close query; the button is disabled during a scan, so
// a click arrives only when closing is allowed.
void TFrmArchivio::ChiudiClick() { QDialog::reject(); }

// The refusal does not close the window later: once the scan has stopped, the user has to close it
// again.
bool TFrmArchivio::VerificaChiusura() {
    if (!ScansioneInCorso) return true;
    AnnullaScansione = true;
    return false;
}

// Escape and the title bar's close button both end up here in a QDialog. Closing in mid-scan would
// let exec() return while Scansiona is still on the stack using this window's members.
void TFrmArchivio::reject() {
    if (VerificaChiusura()) QDialog::reject();
}

// The same button starts and cancels. A click during a scan is delivered by processEvents inside
// Scansiona, so it only raises the flag and returns, leaving the outer call to finish.
void TFrmArchivio::ScansionaClick() {
    if (ScansioneInCorso) {
        AnnullaScansione = true;
        return;
    }
    const auto cartella = platform::DialoghiAttivi().ScegliCartella(
        TestoLingua("Scegli la cartella dei brani", "Choose the songs folder"), StatoArchivio.RadiceBrani);
    // Stops on a cancelled or empty choice, and also when there is no archive path to write the
    // new list to.
    if (!cartella || cartella->empty() || StatoArchivio.PercorsoArchivio.empty()) return;
    Scansiona(*cartella);
}

// Builds a new list in memory and swaps it for the stored one only at the end, so a cancelled or
// failed scan leaves the archive as it was. The call blocks until the scan is over, with events
// processed from the two callbacks.
void TFrmArchivio::Scansiona(const std::string& cartella) {
    ScansioneInCorso = true;
    AnnullaScansione = false;
    NuoviTrovati = 0;
    SenzaAbbinamento = 0;
    CartelleVisitate = 0;
    AggiornaPulsanti();
    BtnScansiona->setEnabled(true);
    BtnScansiona->setText(T("Annulla scansione", "Cancel scan"));

    TScansioneArchivio scansione;
    scansione.Formato = StatoArchivio.FormatoCorrente;
    // The scan gets the address of the flag, not its value, so a cancel click handled during
    // processEvents is visible to it at once.
    scansione.Annulla = &AnnullaScansione;
    scansione.Avanzamento = [this](const std::string& nome, int32_t nuovi) {
        LblStato->setText(T("Scansione... ", "Scanning... ") + QString::fromStdString(nome) +
                          T("  (nuovi: ", "  (new: ") + QString::number(nuovi) + QStringLiteral(")"));
        QCoreApplication::processEvents();
    };
    scansione.ElaboraEventi = [] { QCoreApplication::processEvents(); };

    // Shared by the normal and the failing path; without it an exception would leave the window
    // locked and refusing to close.
    auto ripristina = [this] {
        ScansioneInCorso = false;
        BtnScansiona->setText(T("Scansiona cartella...", "Scan folder..."));
        AggiornaPulsanti();
    };
    try {
        platform::FileIni elenco;
        ScandisciCartella(elenco, cartella, scansione);
        NuoviTrovati = scansione.NuoviTrovati;
        SenzaAbbinamento = scansione.SenzaAbbinamento;
        CartelleVisitate = scansione.CartelleVisitate;
        if (!AnnullaScansione) SostituisciElencoArchivio(StatoArchivio.PercorsoArchivio, elenco);
    } catch (...) {
        ripristina();
        // Passed on to the GestisciErrori wrapper that Collega puts around the button's handler.
        throw;
    }
    ripristina();

    // Comes after ripristina and before the final text: Riempi writes its count now that no scan
    // is marked as running, and the outcome then replaces it. AnnullaScansione still tells how the
    // scan ended, as it is reset only when the next one starts.
    Ricarica();
    LblStato->setText(AnnullaScansione
                          ? T("Scansione annullata: elenco precedente conservato.",
                              "Scan cancelled: previous list preserved.")
                          : QString::fromStdString(Formatta(
                                TestoLingua("Scansione conclusa: elenco ricreato con %d brani, %d file senza "
                                            "abbinamento.",
                                            "Scan finished: list rebuilt with %d songs, %d files without a "
                                            "companion file."),
                                NuoviTrovati, SenzaAbbinamento)));
    AggiornaPulsanti();
}

std::string ScegliBranoDaArchivio(QWidget* proprietario, TFormatoArchivio formato) {
    // Whatever happens, the current archive is given back; its root is read again when the
    // window showed that same kind, since the user may have changed it there.
    struct Ripristino {
        // Copies the state when the object is created, so the object must be declared before
        // StatoArchivio is changed.
        TStatoArchivio ricordato = StatoArchivio;
        TFormatoArchivio mostrato = arMidi;
        // Runs after the window is destroyed, since locals go in reverse order, and on exceptions
        // too. If the kinds differ, the remembered state is put back whole; if they match, only
        // the root is refreshed. Nothing may escape from here, because an exception leaving a
        // destructor ends the program.
        ~Ripristino() {
            StatoArchivio = ricordato;
            if (mostrato != ricordato.FormatoCorrente) return;
            try {
                StatoArchivio.RadiceBrani = LeggiRadice(ricordato.PercorsoArchivio);
            } catch (...) {
                // An unreadable archive keeps the root it had.
            }
        }
    } ripristino;
    ripristino.mostrato = formato;
    StatoArchivio.FormatoCorrente = formato;
    // The path has to be set before the root is read from it, and both before the window is built,
    // since its constructor loads the list.
    StatoArchivio.PercorsoArchivio = CartellaDatiZor() + NomeFileArchivio(formato, SuffissoSistema());
    StatoArchivio.RadiceBrani = LeggiRadice(StatoArchivio.PercorsoArchivio);
    TFrmArchivio finestra(proprietario);
    if (finestra.exec() != QDialog::Accepted) return "";
    return finestra.PercorsoScelto;
}
