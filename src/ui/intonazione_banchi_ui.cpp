#include "ui/intonazione_banchi_ui.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTime>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "audio/motore_sfizz.h"
#include "platform/cede_ui.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/sostituzione_sicura.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/operazioni_in_corso.h"
#include "services/percorsi_programmi.h"
#include "soundfonts/log_intonazione.h"
#include "soundfonts/scansione_banchi.h"
#include "soundfonts/tabella_intonazione_banchi.h"
#include "ui/brevinto.h"
#include "platform/qt/chiamate_accodate.h"

TIntBanchiUI* IntBanchiInCorso = nullptr;

namespace {

namespace fs = std::filesystem;

bool Inglese() { return GetLanguage() == langEN; }
std::string Testo(const char* inglese, const char* italiano) { return Inglese() ? inglese : italiano; }
QString Q(const std::string& s) { return QString::fromStdString(s); }

std::string Titolo() { return Testo("Soundbank tuning check", "Intonazione banchi"); }

const char* kDomandaIt =
    "Questo controllo una tantum misura l'intonazione di tutti i banchi di una cartella, per ogni famiglia di "
    "strumenti, e salva il risultato.\n\nOperazioni:\n - ricerca dei banchi nella cartella\n - rendering di note di "
    "prova per ogni famiglia e misura dell'altezza\n - salvataggio dei risultati (la ricerca automatica scartera' i "
    "banchi stonati)\n\nLa prima volta puo' durare MOLTI MINUTI. Le volte successive vengono misurati solo i banchi "
    "nuovi o modificati.\n\nScegli il tipo da controllare (SF2 e SFZ sono separati, per dimezzare i tempi):";
const char* kDomandaEn =
    "This one-time check measures the tuning of every soundbank in a folder, for each instrument family, and saves "
    "the result.\n\nOperations:\n - search the soundbanks in the folder\n - render test notes for every family and "
    "measure their pitch\n - save the results (out-of-tune soundbanks will be skipped by the automatic search)\n\nThe "
    "first run can take MANY MINUTES. The next runs only measure new or modified soundbanks.\n\nChoose the type to "
    "check (SF2 and SFZ are separate, to halve the time):";

std::string Cartella(const TFbrevinto& finestra, bool sfz) {
    const char* chiave = sfz ? "UltimaDirRicercaSFZ" : "UltimaDirRicercaSF2";
    std::string cartella;
    if (!finestra.PercorsoIni.empty()) {
        try {
            cartella = platform::FileIni(finestra.PercorsoIni).ReadString("Opzioni", chiave, "");
        } catch (const std::exception&) {
            cartella.clear();
        }
    }
    std::error_code ec;
    if (!cartella.empty() && fs::is_directory(cartella, ec)) return cartella;
    cartella = platform::DialoghiAttivi().ScegliCartella(Testo("Folder with the soundbanks", "Cartella con i banchi"), "")
                   .value_or("");
    if (cartella.empty() || finestra.PercorsoIni.empty()) return cartella;
    try {
        platform::FileIni ini(finestra.PercorsoIni);
        ini.WriteString("Opzioni", chiave, cartella);
        ini.UpdateFile();
    } catch (const std::exception&) {
        // The folder is used all the same.
    }
    return cartella;
}

struct TEsitoRapporto {
    int32_t Misurate = 0, Fuori = 0;
    std::string Percorso;  // empty when the report could not be saved
};

TEsitoRapporto ScriviRapporto(const std::vector<std::string>& banchi, bool sfz) {
    TEsitoRapporto esito;
    const std::string tipo = sfz ? "SFZ" : "SF2";
    std::string testo = "# " + Titolo() + " (" + tipo + "), " +
                        QLocale::system().toString(QDateTime::currentDateTime(), QLocale::ShortFormat).toStdString() +
                        "\n# banco\tfamiglia\tscarto medio cent\tdispersione cent\tesito\n";
    for (const std::string& banco : banchi)
        for (int32_t f = sfz ? -1 : 0; f < (sfz ? 0 : 23); ++f) {
            if (f == 16) continue;
            double media = 0, dispersione = 0;
            int32_t conteggio = 0;
            if (!IntonazioneBancoFamiglia(banco, f, media, dispersione, conteggio)) continue;
            ++esito.Misurate;
            if (BancoIntonatoPerFamiglia(banco, f, 8, 8) == 1) continue;
            ++esito.Fuori;
            testo += banco + "\t" + std::to_string(f) + "\t" + platform::FormatFloat("0.0", media) + "\t" +
                     platform::FormatFloat("0.0", dispersione) + "\tFUORI SOGLIA\n";
        }
    const std::string percorso = CartellaDatiZor() + "intonazione_banchi_rapporto_" + (sfz ? "sfz" : "sf2") + ".txt";
    std::string messaggio;
    if (platform::SostituisciFileConTesto(percorso, testo, messaggio)) esito.Percorso = percorso;
    return esito;
}

// Restores the tool's changes whatever way the measurement ends.
class TSessioneIntonazioneBanchi {
public:
    TSessioneIntonazioneBanchi(TFbrevinto& finestra, const std::string& cartella, int32_t banchi, bool sfz)
        : finestra_(finestra), ui_(cartella, banchi, sfz), logPrecedente_(TuneLog) {
        IntBanchiInCorso = &ui_;
        ui_.Form->show();
        QApplication::processEvents();
        finestra_.setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TuneLog = LogIntonazioneBanchi;
    }
    ~TSessioneIntonazioneBanchi() {
        TuneLog = logPrecedente_;
        QApplication::restoreOverrideCursor();
        finestra_.setEnabled(true);
        IntBanchiInCorso = nullptr;
    }
    TSessioneIntonazioneBanchi(const TSessioneIntonazioneBanchi&) = delete;
    TSessioneIntonazioneBanchi& operator=(const TSessioneIntonazioneBanchi&) = delete;

private:
    TFbrevinto& finestra_;
    TIntBanchiUI ui_;
    TTuneLog logPrecedente_;
};

}  // namespace

TIntBanchiUI::TIntBanchiUI(const std::string& cartella, int32_t banchi, bool sfz)
    : Form(new QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)),
      Messaggio(new QLabel(Form)),
      Stato(new QLabel(Form)),
      Barra(new QProgressBar(Form)),
      Pulsante(new QPushButton(Form)) {
    Form->setObjectName(QStringLiteral("Form"));
    Messaggio->setObjectName(QStringLiteral("Messaggio"));
    Stato->setObjectName(QStringLiteral("Stato"));
    Barra->setObjectName(QStringLiteral("Barra"));
    Pulsante->setObjectName(QStringLiteral("Pulsante"));
    Form->setWindowTitle(Q(Titolo()));
    Form->setFixedSize(560, 250);
    platform::ApriNelloSchermo(Form);
    char testo[2048];
    std::snprintf(testo, sizeof testo,
                  Inglese() ? "Operations in progress:\n - folder: %s\n - %d soundbanks (%s) found\n - measuring tuning "
                              "for every instrument family\n\nIt can take many minutes the first time; next runs only "
                              "check new soundbanks."
                            : "Operazioni in corso:\n - cartella: %s\n - trovati %d banchi (%s)\n - misura "
                              "dell'intonazione per ogni famiglia di strumenti\n\nLa prima volta puo' durare molti "
                              "minuti; le volte dopo solo i banchi nuovi.",
                  cartella.c_str(), banchi, sfz ? "SFZ" : "SF2");
    Messaggio->setGeometry(16, 14, 528, 110);
    Messaggio->setWordWrap(true);
    Messaggio->setText(Q(testo));
    Barra->setGeometry(16, 132, 528, 18);
    Stato->setGeometry(16, 158, 528, 20);
    Pulsante->setGeometry(444, 186, 100, 28);
    Pulsante->setText(Q(Testo("Stop", "Interrompi")));
    QObject::connect(Pulsante, &QPushButton::clicked, Form, platform::Protetto([this] { ClickStop(); }));
}

TIntBanchiUI::~TIntBanchiUI() { delete Form; }

void TIntBanchiUI::ClickStop() {
    Stop = true;
    Pulsante->setEnabled(false);
    Stato->setText(Q(Testo("Stopping (finished banks are kept)...", "Interruzione (i banchi gia' misurati restano salvati)...")));
}

void LogIntonazioneBanchi(const std::string& riga) {
    try {
        const std::string cartella = CartellaDatiZor() + "log";
        std::error_code ec;
        fs::create_directories(cartella, ec);
        std::ofstream f(cartella + "/intonazione_banchi_log.txt", std::ios::app | std::ios::binary);
        f << QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toStdString() << "  " << riga << "\n";
    } catch (...) {
        // The tool log is best effort.
    }
}

bool AvanzamentoIntonazioneBanchi(int32_t fatti, int32_t totale, const std::string&) {
    bool risultato = true;
    if (TIntBanchiUI* ui = IntBanchiInCorso) {
        ui->Barra->setMaximum(totale <= 0 ? 1 : totale);
        ui->Barra->setValue(fatti);
        if (!ui->Stop) {
            char testo[96];
            std::snprintf(testo, sizeof testo, Inglese() ? "Soundbanks measured: %d of %d" : "Banchi misurati: %d su %d",
                          fatti, totale);
            ui->Stato->setText(Q(testo));
        }
        risultato = !ui->Stop;
    }
    QApplication::processEvents();
    return risultato;
}

void ControllaIntonazioneBanchi() {
    TFbrevinto* finestra = FBrevinto;
    if (finestra == nullptr) return;
    if (finestra->OperazioneInCorso()) {
        AvvisaOperazioneInCorso();
        return;
    }
    const platform::RispostaMessaggio scelta = platform::DialoghiAttivi().MessaggioConPulsanti(
        Titolo(), Inglese() ? kDomandaEn : kDomandaIt, platform::TipoMessaggio::tmConferma, "SF2", "SFZ",
        Testo("Cancel", "Annulla"));
    if (scelta != platform::RispostaMessaggio::rmSi && scelta != platform::RispostaMessaggio::rmNo) return;
    const bool sfz = scelta == platform::RispostaMessaggio::rmNo;
    const std::string cartella = Cartella(*finestra, sfz);
    if (cartella.empty()) return;
    const std::string motore =
        sfz ? RisolviPercorsoSfizzRender() : RisolviPercorsoEseguibile(PathFluidsynth, "fluidsynth");
    const std::string ffmpeg = RisolviPercorsoEseguibile(PathFFmpeg, "ffmpeg");
    if (!platform::FileEsiste(motore) || !platform::FileEsiste(ffmpeg)) {
        platform::MostraMessaggio(Testo("Rendering engine or FFmpeg not found: check the paths in the options.",
                                        "Motore di rendering o FFmpeg non trovato: controlla i percorsi nelle opzioni."));
        return;
    }
    const std::vector<std::string> banchi = ElencaFileBanchi(cartella, {sfz ? ".sfz" : ".sf2"});
    if (banchi.empty()) {
        platform::MostraMessaggio(Testo("No soundbank found in the folder.", "Nessun banco trovato nella cartella."));
        return;
    }
    bool completato = false;
    int32_t nuove = 0;
    {
        const TSessioneIntonazioneBanchi sessione(*finestra, cartella, static_cast<int32_t>(banchi.size()), sfz);
        LogIntonazioneBanchi("=== intonazione banchi " + std::string(sfz ? "SFZ" : "SF2") + " cartella " + cartella + " (" +
                             std::to_string(banchi.size()) + " file), motore " + motore + " ===");
        completato = MisuraBanchiIntonazione(banchi, sfz, motore, ffmpeg, AvanzamentoIntonazioneBanchi, nuove);
    }
    const TEsitoRapporto rapporto = ScriviRapporto(banchi, sfz);
    char testo[1024];
    std::snprintf(testo, sizeof testo,
                  Inglese() ? "%s: %d new measurements.\nOut of tuning tolerance (mean tuning error over 8 cents or "
                              "spread over 8 cents): %d of %d bank/family measurements."
                            : "%s: %d nuove misure.\nFuori tolleranza di intonazione (scarto medio oltre 8 cent o "
                              "dispersione oltre 8 cent): %d su %d misure banco/famiglia.",
                  completato ? Testo("Done", "Completato").c_str() : Testo("Stopped", "Interrotto").c_str(), nuove,
                  rapporto.Fuori, rapporto.Misurate);
    std::string sommario = testo;
    if (!rapporto.Percorso.empty()) sommario += "\n\n" + rapporto.Percorso;
    LogIntonazioneBanchi(sommario);
    platform::MostraMessaggio(sommario, platform::TipoMessaggio::tmInformazione, Titolo());
}
