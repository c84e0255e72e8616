// The family SoundFont dialog: the grid of the 23 families with their SFZ and SF2 banks, the
// buttons that choose, clear and fill its cells, and saving into the global settings file.
#include "ui/dialogo_sf_famiglie.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <exception>
#include <filesystem>
#include <functional>

#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/tema.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"
#include "soundfonts/controllo_campioni_sfz.h"
#include "platform/qt/chiamate_accodate.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLarghezza = 1080;
constexpr int kAltezza = 670;

// The window refuses to close (close button, Escape, Cancel) while its question says no.
class FinestraFamiglie final : public QDialog {
public:
    std::function<bool()> PuoChiudere;
    void reject() override {
        if (!PuoChiudere || PuoChiudere()) QDialog::reject();
    }
};

// Cell painting asks the dialog for each cell's look.
class DelegatoFamiglie final : public QStyledItemDelegate {
public:
    DelegatoFamiglie(const TDlgSFFamiglie& dialogo, QObject* genitore)
        : QStyledItemDelegate(genitore), dialogo_(dialogo) {}

protected:
    void initStyleOption(QStyleOptionViewItem* opzione, const QModelIndex& indice) const override {
        QStyledItemDelegate::initStyleOption(opzione, indice);
        dialogo_.GrigliaPrepareCanvas(indice.row() + 1, indice.column(), *opzione);
    }

private:
    const TDlgSFFamiglie& dialogo_;
};

bool EstensioneSoundFont(const std::string& estensione) { return estensione == ".sf2" || estensione == ".sf3"; }

// Files that are neither a SoundFont nor an .sfz would only make the render fail later.
void AvvisaFileNonBanco(const std::string& percorso) {
    platform::MostraMessaggio(
        TestoLingua("Il file\n" + percorso + "\nnon e' un SoundFont (.sf2, .sf3) ne' un .sfz: non viene assegnato.",
                    "The file\n" + percorso + "\nis neither a SoundFont (.sf2, .sf3) nor an .sfz: it is not assigned."),
        platform::TipoMessaggio::tmAvviso, TestoLingua("File non adatto", "Unsuitable file"));
}

std::vector<platform::FiltroFile> FiltriBanchi() {
    return {{"SoundFont/SFZ files", {"sf2", "sfz"}}, {"SoundFont2", {"sf2"}}, {"Sfz", {"sfz"}}, {"All files", {"*"}}};
}

}  // namespace

TDlgSFFamiglie::TDlgSFFamiglie(const std::string& percorsoIni) : PercorsoIni(percorsoIni) {
    auto* finestra = new FinestraFamiglie;
    finestra->PuoChiudere = [this] { return VerificaChiusuraRicerca(); };
    Finestra = finestra;
    Finestra->setObjectName(QStringLiteral("Finestra"));
    Finestra->setWindowTitle(QString::fromStdString(
        TestoLingua("SoundFont per famiglia di strumenti", "SoundFont by Instrument Family")));
    Finestra->setFixedSize(kLarghezza, kAltezza);
    platform::ApriNelloSchermo(Finestra);
    CreaGriglia();
    CaricaTabella();
    CreaPulsanti();
    TemaApplicaGenerico(Finestra);
}

TDlgSFFamiglie::~TDlgSFFamiglie() { delete Finestra; }

bool TDlgSFFamiglie::Esegui() { return Finestra->exec() == QDialog::Accepted; }

void TDlgSFFamiglie::CreaGriglia() {
    Griglia = new QTableWidget(kNumeroFamiglieSf, 3, Finestra);
    Griglia->setObjectName(QStringLiteral("Griglia"));
    Griglia->setGeometry(12, 12, kLarghezza - 24, kAltezza - 70);
    Griglia->verticalHeader()->hide();
    Griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    Griglia->setSelectionBehavior(QAbstractItemView::SelectItems);
    const int cliente = Griglia->width() - 2 * Griglia->frameWidth();
    const int seconda = (cliente - 234) / 2;
    Griglia->setColumnWidth(0, 230);
    Griglia->setColumnWidth(1, seconda);
    Griglia->setColumnWidth(2, cliente - 234 - seconda);
    Griglia->setHorizontalHeaderLabels(
        {QString::fromStdString(TestoLingua("Famiglia", "Family")), QStringLiteral("SFZ"), QStringLiteral("SF2")});
    Griglia->setToolTip(QString::fromStdString(TestoLingua(
        "I motori 0 e 1 (FluidSynth) usano la colonna SF2, il motore 2 (sfz) la colonna SFZ.\nDoppio clic (o "
        "\"Scegli...\") per assegnare un file: va nella colonna SFZ o SF2 secondo l'estensione.\nViene usato in "
        "automatico sui canali della griglia rimasti vuoti.",
        "Engines 0 and 1 (FluidSynth) use the SF2 column, engine 2 (sfz) the SFZ column.\nDouble-click (or "
        "\"Choose...\") to assign a file: it goes into the SFZ or SF2 column based on its extension.\nIt is used "
        "automatically on grid channels left empty.")));
    Griglia->setItemDelegate(new DelegatoFamiglie(*this, Griglia));
    QObject::connect(Griglia, &QTableWidget::cellDoubleClicked, Finestra, platform::Protetto([this] { GrigliaDblClick(); }));
    QObject::connect(Griglia, &QTableWidget::cellClicked, Finestra, platform::Protetto([this] { GrigliaClick(); }));
}

void TDlgSFFamiglie::CreaPulsanti() {
    struct Pulsante {
        const char* nome;
        const char* italiano;
        const char* inglese;
        int sinistra;  // from the right edge when negative
        int larghezza;
        std::string suggerimento;
        void (TDlgSFFamiglie::*gestore)();
    };
    const Pulsante pulsanti[] = {
        {"ScegliClick", "Scegli...", "Choose...", 12, 100,
         TestoLingua("Assegna un .sfz o .sf2 alla famiglia selezionata.",
                     "Assigns a .sfz or .sf2 file to the selected family."),
         &TDlgSFFamiglie::ScegliClick},
        {"RimuoviClick", "Rimuovi", "Remove", 118, 90,
         TestoLingua("Svuota la cella selezionata (sulla colonna Famiglia: entrambe).",
                     "Clears the selected cell (on the Family column: both)."),
         &TDlgSFFamiglie::RimuoviClick},
        {"AzzeraClick", "Azzera griglia", "Clear grid", 214, 120,
         TestoLingua("Svuota tutte le famiglie (utile prima di rifare la ricerca).\nDiventa definitivo solo premendo "
                     "Salva; Annulla ripristina.",
                     "Clears all families (useful before redoing the search).\nBecomes final only after pressing "
                     "Save; Cancel restores it."),
         &TDlgSFFamiglie::AzzeraClick},
        {"CercaSfzClick", "Cerca SFZ...", "Search SFZ...", 340, 110,
         TestoLingua("Cerca i .sfz nella cartella scelta e nelle sottocartelle\ne compila la colonna SFZ delle "
                     "famiglie vuote (controllare e poi Salva).",
                     "Searches for .sfz files in the chosen folder and subfolders\nand fills the SFZ column of empty "
                     "families (check, then Save)."),
         &TDlgSFFamiglie::CercaSfzClick},
        {"CercaSf2Click", "Cerca SF2...", "Search SF2...", 456, 110,
         TestoLingua("Cerca i .sf2 nella cartella scelta e nelle sottocartelle\ne compila la colonna SF2 delle "
                     "famiglie vuote (controllare e poi Salva).",
                     "Searches for .sf2 files in the chosen folder and subfolders\nand fills the SF2 column of empty "
                     "families (check, then Save)."),
         &TDlgSFFamiglie::CercaSf2Click},
        {"Sf2UnicoClick", "SF2 unico per tutte", "Single SF2 for all", 572, 160,
         TestoLingua("Mette lo stesso .sf2 (es. un GM completo) nella colonna SF2\ndi tutte le famiglie in cui e' "
                     "vuota.",
                     "Puts the same .sf2 (e.g. a full GM set) in the SF2 column\nof every family where it is empty."),
         &TDlgSFFamiglie::Sf2UnicoClick},
        {"AnnullaClick", "Annulla", "Cancel", -232, 106, "", &TDlgSFFamiglie::AnnullaClick},
        {"SalvaClick", "Salva", "Save", -118, 106, "", &TDlgSFFamiglie::SalvaClick},
    };
    for (const Pulsante& p : pulsanti) {
        auto* pulsante = new QPushButton(QString::fromStdString(TestoLingua(p.italiano, p.inglese)), Finestra);
        pulsante->setObjectName(QString::fromLatin1(p.nome));
        pulsante->setGeometry(p.sinistra >= 0 ? p.sinistra : kLarghezza + p.sinistra, kAltezza - 46, p.larghezza, 32);
        pulsante->setAutoDefault(false);
        if (!p.suggerimento.empty()) pulsante->setToolTip(QString::fromStdString(p.suggerimento));
        QObject::connect(pulsante, &QPushButton::clicked, Finestra, platform::Protetto([this, g = p.gestore] { (this->*g)(); }));
    }
}

void TDlgSFFamiglie::CaricaTabella() {
    TSoundFontFamiglieArray sfz;
    TSoundFontFamiglieArray sf2;
    FamAttivo.fill(1);
    try {
        CaricaFamiglieSfDoppie(PercorsoIni, sfz, sf2, FamAttivo);
    } catch (const std::exception&) {
        // An unreadable settings file gives an empty table.
        sfz = {};
        sf2 = {};
        FamAttivo.fill(1);
    }
    for (int f = 0; f < kNumeroFamiglieSf; ++f) {
        ImpostaCella(f + 1, 0, NomeFamigliaSf(f));
        ImpostaCella(f + 1, 1, sfz[f]);
        ImpostaCella(f + 1, 2, sf2[f]);
    }
}

std::string TDlgSFFamiglie::Cella(int riga, int colonna) const {
    const QTableWidgetItem* voce = Griglia->item(riga - 1, colonna);
    return voce ? voce->text().toStdString() : std::string();
}

void TDlgSFFamiglie::ImpostaCella(int riga, int colonna, const std::string& testo) {
    auto* voce = Griglia->item(riga - 1, colonna);
    if (voce == nullptr) {
        voce = new QTableWidgetItem;
        voce->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        Griglia->setItem(riga - 1, colonna, voce);
    }
    voce->setText(QString::fromStdString(testo));
}

bool TDlgSFFamiglie::RigaFamiglia() const {
    const int riga = Griglia->currentRow() + 1;
    return riga >= 1 && riga <= kNumeroFamiglieSf;
}

void TDlgSFFamiglie::Ridisegna() { Griglia->viewport()->update(); }

void TDlgSFFamiglie::ScegliClick() {
    if (!RigaFamiglia()) return;
    const int riga = Griglia->currentRow() + 1;
    const std::string attuale = Cella(riga, Griglia->currentColumn() == 2 ? 2 : 1);
    std::error_code ec;
    std::string iniziale;
    if (!attuale.empty() && fs::is_regular_file(attuale, ec)) {
        iniziale = attuale;  // the dialog opens in its folder with the file selected
    } else if (attuale.empty() && !PercorsoIni.empty()) {
        const std::string ultima = platform::FileIni(PercorsoIni).ReadString("Opzioni", "UltimaDirSF2Famiglie", "");
        if (!ultima.empty() && fs::is_directory(ultima, ec)) iniziale = ultima;
    }
    const auto scelto = platform::DialoghiAttivi().ApriFile(
        TestoLingua("SoundFont per: ", "SoundFont for: ") + Cella(riga, 0), iniziale, FiltriBanchi());
    if (!scelto) return;
    const std::string estensione = EstensioneMinuscola(*scelto);
    if (estensione == ".sfz") {
        if (!SfzHaCampioni(*scelto)) {
            platform::MostraMessaggio(
                TestoLingua("Il file\n" + *scelto + "\nnon trova i suoi campioni audio su disco: suonerebbe muto.\n"
                                "Scegli un altro .sfz oppure un .sf2.",
                            "The file\n" + *scelto + "\ncannot find its audio samples on disk: it would play "
                                "silently.\nChoose a different .sfz or a .sf2."),
                platform::TipoMessaggio::tmAvviso, TestoLingua("SFZ senza campioni audio", "SFZ without audio samples"));
            return;
        }
        ImpostaCella(riga, 1, *scelto);
        FamAttivo[riga - 1] = 1;
    } else if (EstensioneSoundFont(estensione)) {
        ImpostaCella(riga, 2, *scelto);
        FamAttivo[riga - 1] = 2;
    } else {
        AvvisaFileNonBanco(*scelto);
        return;
    }
    Ridisegna();
    if (PercorsoIni.empty()) return;
    try {
        platform::FileIni ini(PercorsoIni);
        ini.WriteString("Opzioni", "UltimaDirSF2Famiglie", (fs::path(*scelto).parent_path() / "").string());
        ini.UpdateFile();
    } catch (const std::exception&) {
        // The remembered folder is a convenience only.
    }
}

void TDlgSFFamiglie::RimuoviClick() {
    if (!RigaFamiglia()) return;
    const int riga = Griglia->currentRow() + 1;
    const int colonna = Griglia->currentColumn();
    if (colonna == 1 || colonna == 2) {
        ImpostaCella(riga, colonna, "");
    } else {
        ImpostaCella(riga, 1, "");
        ImpostaCella(riga, 2, "");
    }
    int32_t& attivo = FamAttivo[riga - 1];
    if (Cella(riga, attivo == 2 ? 2 : 1).empty()) attivo = attivo == 2 ? 1 : 2;
    Ridisegna();
}

void TDlgSFFamiglie::AzzeraClick() {
    if (!platform::ChiediConferma(TestoLingua("Svuotare tutte le famiglie (SFZ e SF2)?\n(diventa definitivo solo "
                                              "premendo Salva)",
                                              "Clear all families (SFZ and SF2)?\n(becomes final only after pressing "
                                              "Save)"),
                                  TestoLingua("Azzera griglia", "Clear grid")))
        return;
    for (int riga = 1; riga <= kNumeroFamiglieSf; ++riga) {
        ImpostaCella(riga, 1, "");
        ImpostaCella(riga, 2, "");
    }
    FamAttivo.fill(1);
    Ridisegna();
}

void TDlgSFFamiglie::CercaSfzClick() { CercaCartella(".sfz", 1); }

void TDlgSFFamiglie::CercaSf2Click() { CercaCartella(".sf2", 2); }

void TDlgSFFamiglie::Sf2UnicoClick() {
    const auto scelto = platform::DialoghiAttivi().ApriFile(
        TestoLingua("SF2 unico (es. GM completo) per tutte le famiglie senza SF2",
                    "Single SF2 (e.g. full GM) for all families without SF2"),
        "", {{"SoundFont2", {"sf2"}}, {"All files", {"*"}}});
    if (!scelto) return;
    if (!EstensioneSoundFont(EstensioneMinuscola(*scelto))) {
        AvvisaFileNonBanco(*scelto);
        return;
    }
    int conteggio = 0;
    for (int riga = 1; riga <= kNumeroFamiglieSf; ++riga) {
        if (!Rifilato(Cella(riga, 2)).empty()) continue;
        ImpostaCella(riga, 2, *scelto);
        ++conteggio;
        if (Rifilato(Cella(riga, 1)).empty()) FamAttivo[riga - 1] = 2;
    }
    Ridisegna();
    const std::string numero = std::to_string(conteggio);
    platform::MostraMessaggio(TestoLingua(
        "SF2 inserito in " + numero + " famiglie.\nLe famiglie con un SFZ restano con l'SFZ attivo: clic sulla cella "
            "SF2 per cambiarlo.\nPremere Salva per confermare.",
        "SF2 added to " + numero + " families.\nFamilies with an SFZ keep the SFZ active: click the SF2 cell to change "
            "it.\nPress Save to confirm."));
}

void TDlgSFFamiglie::SalvaClick() {
    TSoundFontFamiglieArray sfz;
    TSoundFontFamiglieArray sf2;
    for (int f = 0; f < kNumeroFamiglieSf; ++f) {
        sfz[f] = Rifilato(Cella(f + 1, 1));
        sf2[f] = Rifilato(Cella(f + 1, 2));
    }
    try {
        SalvaFamiglieSfDoppie(PercorsoIni, sfz, sf2, FamAttivo);
    } catch (const std::exception& e) {
        // The table stays in the window so that nothing is lost.
        platform::MostraMessaggio(e.what(), platform::TipoMessaggio::tmErrore);
        return;
    }
    Finestra->accept();
}

void TDlgSFFamiglie::AnnullaClick() { Finestra->reject(); }

void TDlgSFFamiglie::GrigliaDblClick() { ScegliClick(); }

void TDlgSFFamiglie::GrigliaClick() {
    if (!RigaFamiglia()) return;
    const int riga = Griglia->currentRow() + 1;
    const int colonna = Griglia->currentColumn();
    if ((colonna != 1 && colonna != 2) || Rifilato(Cella(riga, colonna)).empty()) return;
    // The single-SF2 message tells the user that this click makes the column the active one.
    FamAttivo[riga - 1] = colonna;
    Ridisegna();
}

void TDlgSFFamiglie::GrigliaPrepareCanvas(int riga, int colonna, QStyleOptionViewItem& opzione) const {
    if (riga < 1 || riga > kNumeroFamiglieSf || (colonna != 1 && colonna != 2)) return;
    if (Rifilato(Cella(riga, colonna)).empty()) return;
    opzione.palette.setColor(QPalette::Text, Qt::black);
    QFont carattere = opzione.font;
    carattere.setBold(FamAttivo[riga - 1] == colonna);
    carattere.setItalic(false);
    carattere.setUnderline(false);
    opzione.font = carattere;
}

bool TDlgSFFamiglie::VerificaChiusuraRicerca() const { return !RicercaInCorso; }
