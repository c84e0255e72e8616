// The folder search of the family dialog: the folder chosen, the dialog locked while the
// banks are ranked, the proposals written into the empty cells, the summary and its log.
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "platform/core_cpu.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/tema.h"
#include "platform/sostituzione_sicura.h"
#include "platform/tempo.h"
#include "platform/testo_ascii.h"
#include "services/cartelle.h"
#include "services/lingua_avvio.h"
#include "soundfonts/cache_qualita_sf.h"
#include "soundfonts/ricerca_sf_famiglie.h"
#include "ui/dialogo_sf_famiglie.h"

namespace fs = std::filesystem;

namespace {

// The dialog's state while a search runs, given back on every way out.
class BloccoRicerca {
public:
    explicit BloccoRicerca(TDlgSFFamiglie& d) : d_(d), titolo_(d.Finestra->windowTitle()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        d_.RicercaInCorso = true;
        d_.Finestra->setEnabled(false);
        d_.Finestra->setWindowTitle(titolo_ +
                                    QString::fromStdString(TestoLingua(" - Analisi parallela...", " - Parallel analysis...")));
    }
    ~BloccoRicerca() {
        d_.RicercaInCorso = false;
        d_.Finestra->setEnabled(true);
        d_.Finestra->setWindowTitle(titolo_);
        QApplication::restoreOverrideCursor();
        d_.Griglia->viewport()->update();
    }
    BloccoRicerca(const BloccoRicerca&) = delete;
    BloccoRicerca& operator=(const BloccoRicerca&) = delete;

private:
    TDlgSFFamiglie& d_;
    QString titolo_;
};

// The cache is saved at the end of every search, also after an error.
struct SalvataggioCache {
    SalvataggioCache() = default;
    SalvataggioCache(const SalvataggioCache&) = delete;
    SalvataggioCache& operator=(const SalvataggioCache&) = delete;
    ~SalvataggioCache() { SfCacheSalva(); }
};

std::string CellaRifilata(const QTableWidget* griglia, int riga, int colonna) {
    const QTableWidgetItem* voce = griglia->item(riga - 1, colonna);
    return voce ? Rifilato(voce->text().toStdString()) : std::string();
}

}  // namespace

void PompaEventiRicercaSF() { QCoreApplication::processEvents(); }

void TDlgSFFamiglie::CercaCartella(const std::string& estensione, int colonna) {
    if (RicercaInCorso) return;
    const char* chiave = colonna == 2 ? "UltimaDirRicercaSF2" : "UltimaDirRicercaSFZ";
    std::error_code ec;
    std::string ultima = PercorsoIni.empty() ? "" : platform::FileIni(PercorsoIni).ReadString("Opzioni", chiave, "");
    if (!fs::is_directory(ultima, ec)) ultima.clear();
    const auto scelta = platform::DialoghiAttivi().ScegliCartella("Cartella in cui cercare i file " + estensione, ultima);
    if (!scelta || scelta->empty() || !fs::is_directory(*scelta, ec)) return;
    if (!PercorsoIni.empty()) {
        platform::FileIni ini(PercorsoIni);
        ini.WriteString("Opzioni", chiave, *scelta);
        ini.UpdateFile();
    }
    TDatiRicercaSF dati;
    dati.Estensione = estensione;
    dati.Cartella = scelta->back() == '/' ? *scelta : *scelta + "/";
    StatoQualitaSF.SFQualitaCacheFile =
        PercorsoIni.empty() ? "" : (fs::absolute(PercorsoIni).parent_path() / kNomeCacheQualitaSF).string();
    for (int f = 0; f < kFamiglieRicercaSF; ++f) {
        dati.Cercate[f] = CellaRifilata(Griglia, f + 1, colonna);
        dati.Nomi[f] = NomeFamigliaSf(f);
    }
    dati.Pompa = PompaEventiRicercaSF;
    const auto inizio = std::chrono::steady_clock::now();
    TEsitoRicercaSF esito;
    {
        SalvataggioCache cache;
        BloccoRicerca blocco(*this);
        esito = CercaBanchiFamiglie(dati);
        for (int f = 0; f < kFamiglieRicercaSF; ++f) {
            if (esito.Proposte[f].empty()) continue;
            ImpostaCella(f + 1, colonna, esito.Proposte[f]);
            if (CellaRifilata(Griglia, f + 1, 3 - colonna).empty()) FamAttivo[f] = colonna;
        }
    }
    if (esito.Candidati == 0) {
        platform::MostraMessaggio("Nessun file " + estensione + " trovato in:\n" + dati.Cartella);
        return;
    }
    const double secondi = std::chrono::duration<double>(std::chrono::steady_clock::now() - inizio).count();
    std::string riepilogo = RiepilogoRicercaSF(dati, esito, NumeroCoreFisici(), secondi);
    const std::string log = CartellaLogZor() + (colonna == 2 ? "Tobrisa_ricerca_SF2.log" : "Tobrisa_ricerca_SFZ.log");
    std::string messaggio;
    if (platform::SostituisciFileConTesto(log,
                                          "Ricerca SoundFont " + estensione + " del " +
                                              platform::OraLocale("%d/%m/%Y %H:%M") + "\nCartella: " + dati.Cartella +
                                              "\n\n" + riepilogo,
                                          messaggio))
        riepilogo += "\nRiepilogo salvato anche in: " + log;
    MostraRiepilogoRicerca("Ricerca SoundFont", riepilogo);
}

void TDlgSFFamiglie::MostraRiepilogoRicerca(const std::string& titolo, const std::string& testo) {
    QDialog finestra(Finestra);
    finestra.setObjectName(QStringLiteral("RiepilogoRicerca"));
    finestra.setWindowTitle(QString::fromStdString(titolo));
    const QRect area = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                        : QRect(0, 0, 1280, 800);
    const int righe = static_cast<int>(std::count(testo.begin(), testo.end(), '\n')) + 1;
    finestra.resize(std::min(area.width() - 100, 1150),
                    std::max(250, std::min(19 * righe + 48 + 40, area.height() - 80)));
    platform::ApriNelloSchermo(&finestra);
    auto* colonna = new QVBoxLayout(&finestra);
    colonna->setContentsMargins(0, 0, 0, 0);
    auto* testoRiepilogo = new QPlainTextEdit(QString::fromStdString(testo), &finestra);
    testoRiepilogo->setObjectName(QStringLiteral("TestoRiepilogo"));
    testoRiepilogo->setReadOnly(true);
    testoRiepilogo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    colonna->addWidget(testoRiepilogo);
    auto* pannello = new QWidget(&finestra);
    pannello->setFixedHeight(48);
    auto* riga = new QHBoxLayout(pannello);
    riga->setContentsMargins(0, 10, 16, 8);
    riga->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), pannello);
    ok->setFixedWidth(90);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &finestra, &QDialog::accept);
    riga->addWidget(ok);
    colonna->addWidget(pannello);
    ok->setFocus();
    TemaApplicaGenerico(&finestra);
    finestra.exec();
}
