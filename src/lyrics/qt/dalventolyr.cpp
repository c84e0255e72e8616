#include "lyrics/qt/dalventolyr.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

#include <filesystem>
#include <thread>

#include "lyrics/codifica_testo.h"
#include "lyrics/file_video.h"
#include "lyrics/qt/controlli_testi.h"
#include "lyrics/qt/servizi_app.h"
#include "lyrics/testo_base.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/testo_ascii.h"
#include "platform/formato_numeri.h"
#include "platform/qt/file_trascinati.h"
#include "platform/qt/tema.h"
#include "platform/cartelle_sistema.h"
#include "platform/sostituzione_sicura.h"
#include "services/aiuto.h"
#include "services/apri_cartella.h"
#include "services/archivio.h"
#include "services/archivio_media.h"
#include "services/lingua_avvio.h"
#include "services/messaggi.h"
#include "services/operazioni_in_corso.h"
#include "services/percorsi_programmi.h"
#include "platform/qt/chiamate_accodate.h"

namespace fs = std::filesystem;

TFdalventolyr* FDalventolyr = nullptr;

namespace {

constexpr int kAltezzaVoce = 22;
constexpr uint64_t kAttesaFermaMs = 1000;

QString Q(const std::string& testo) { return QString::fromStdString(testo); }

std::string MinutiSecondi(int64_t secondi) {
    char testo[32];
    std::snprintf(testo, sizeof testo, "%.2lld:%.2lld", static_cast<long long>(secondi / 60),
                  static_cast<long long>(secondi % 60));
    return testo;
}

void Messaggio(const std::string& testo) { platform::MostraMessaggio(testo); }

}  // namespace

TFdalventolyr::TFdalventolyr(QWidget* genitore)
    : QWidget(genitore),
      PopupMenu1(Nominato(new QMenu(this), "PopupMenu1")),
      ArchivioMenu(Nominato(new QAction(this), "ArchivioMenu")),
      AiutoMenu(Nominato(new QAction(this), "AiutoMenu")),
      Contenuto(Nominato(new QWidget(this), "Contenuto")),
      Image1(Nominato(new QLabel(Contenuto), "Image1")),
      Label1(Nominato(new QLabel(Contenuto), "Label1")),
      Label2(Nominato(new QLabel(Contenuto), "Label2")),
      Label3(Nominato(new QLabel(Contenuto), "Label3")),
      Label4(Nominato(new QLabel(Contenuto), "Label4")),
      Label5(Nominato(new QLabel(Contenuto), "Label5")),
      f_mp3(Nominato(new platform::CampoFile(Contenuto), "f_mp3")),
      f_txt(Nominato(new platform::CampoFile(Contenuto), "f_txt")),
      lb_txt(Nominato(new QListWidget(Contenuto), "lb_txt")),
      Bt_play(PulsanteConEtichetta(Contenuto, "Bt_play", Bt_playLbl, "Bt_playLbl", [this] { Bt_playClick(); })),
      Btn_stop(PulsanteConEtichetta(Contenuto, "Btn_stop", Btn_stopLbl, "Btn_stopLbl", [this] { Btn_stopClick(); })),
      btnExportSRT(PulsanteConEtichetta(Contenuto, "btnExportSRT", btnExportSRTLbl, "btnExportSRTLbl",
                                        [this] { btnExportSRTClick(); })),
      btnExportLRC(PulsanteConEtichetta(Contenuto, "btnExportLRC", btnExportLRCLbl, "btnExportLRCLbl",
                                        [this] { btnExportLRCClick(); })),
      l_durata(Nominato(new QLabel(QStringLiteral("00:00"), Contenuto), "l_durata")),
      l_tattuale(Nominato(new QLabel(QStringLiteral("00:00"), Contenuto), "l_tattuale")),
      TimerSync(Nominato(new QTimer(this), "TimerSync")),
      TimerDurMp3(Nominato(new QTimer(this), "TimerDurMp3")) {
    FormCreate();
}

TFdalventolyr::~TFdalventolyr() {
    TogliFinestraOperazioni(foDalventolyr);
    if (FDalventolyr == this) FDalventolyr = nullptr;
    FRighe.clear();
}

void TFdalventolyr::FormCreate() {
    setObjectName(QStringLiteral("FDalventolyr"));
    platform::ApriNelloSchermo(this);
    RegistraFinestraOperazioni(foDalventolyr, [this] { return OperazioneInCorso(); });
    platform::AccettaFileTrascinati(this, [this](const std::vector<std::string>& file) { FormDropFiles(file); });
    f_mp3->CartellaIniziale = platform::CartellaHome();
    f_txt->CartellaIniziale = platform::CartellaHome();
    f_mp3->Filtri = {{"Audio MP3/WAV", {"mp3", "MP3", "wav", "WAV"}}};
    f_txt->Filtri = {{"FiltroTXT", {"txt", "TXT", "Txt"}}};
    f_mp3->OnChange = [this](QObject*) { f_mp3Change(); };
    f_txt->OnChange = [this](QObject*) { f_txtChange(); };
    lb_txt->installEventFilter(this);
    lb_txt->viewport()->installEventFilter(this);
    PopupMenu1->addAction(ArchivioMenu);
    PopupMenu1->addAction(AiutoMenu);
    connect(ArchivioMenu, &QAction::triggered, this, platform::Protetto([this] { ArchivioMediaClick(); }));
    connect(AiutoMenu, &QAction::triggered, this, platform::Protetto([this] { AiutoClick(); }));
    CreaMenuPrincipale();
    QFont font(QStringLiteral("Helvetica"));
    font.setPixelSize(13);
    lb_txt->setFont(font);
    lb_txt->setUniformItemSizes(true);
    for (QTimer* t : {TimerSync, TimerDurMp3}) t->setInterval(1000);
    connect(TimerSync, &QTimer::timeout, this, platform::Protetto([this] { TimerSyncTimer(); }));
    connect(TimerDurMp3, &QTimer::timeout, this, platform::Protetto([this] { TimerDurMp3Timer(); }));
    setWindowTitle(QStringLiteral("Dalvento Lyrics"));
    AggiornaTestiForm();
    CostruisciLayoutDalvento();
}

void TFdalventolyr::CreaMenuPrincipale() {
    if (MenuPrincipale) return;
    MenuPrincipale = Nominato(new QMenuBar(this), "MenuPrincipale");
    menuBrani_ = MenuPrincipale->addMenu(QString());
    menuVoci_[0] = menuBrani_->addAction(QString(), this, platform::Protetto([this] { ArchivioMediaClick(); }));
    menuVoci_[1] = menuBrani_->addAction(QString(), this, platform::Protetto([this] { ApriCartellaMp3(); }));
    menuAiuto_ = MenuPrincipale->addMenu(QStringLiteral("?"));
    menuVoci_[2] = menuAiuto_->addAction(QString(), this, platform::Protetto([this] { AiutoClick(); }));
    menuVoci_[3] = menuAiuto_->addAction(QString(), this, platform::Protetto([] {
        if (ServiziAppTesti().MostraInformazioniApp) ServiziAppTesti().MostraInformazioniApp();
    }));
}

void TFdalventolyr::AggiornaTestiMenu() {
    if (!MenuPrincipale) return;
    menuBrani_->setTitle(Q(TestoLingua("Brani", "Songs")));
    menuVoci_[0]->setText(Q(TestoLingua("Archivio Brani MP3...", "MP3 song archive...")));
    menuVoci_[1]->setText(Q(TestoLingua("Apri cartella MP3", "Open MP3 folder")));
    menuVoci_[2]->setText(Q(TestoLingua("Aiuto", "Help")));
    menuVoci_[3]->setText(Q(TestoLingua("Informazioni su Tobrisa...", "About Tobrisa...")));
}

void TFdalventolyr::AggiornaTitoliSezioni() {
    ArchivioMenu->setText(Q(TestoLingua("Archivio Brani MP3...", "MP3 song archive...")));
    const char* titoli[4][2] = {{"File sorgente", "Source files"},
                                {"Testo da sincronizzare", "Text to synchronize"},
                                {"Riproduzione", "Playback"},
                                {"Esporta", "Export"}};
    for (int i = 0; i < 4; ++i)
        if (titoli_[i]) titoli_[i]->setText(Q(TestoLingua(titoli[i][0], titoli[i][1])));
}

void TFdalventolyr::AggiornaTestiForm() {
    AggiornaTitoliSezioni();
    AggiornaTestiMenu();
    Label1->setText(Q(TestoLingua("Sincronizza Lyrics ed esporta lrc/srt", "Synchronize Lyrics and export lrc/srt")));
    Label2->setText(Q(TestoLingua("Per iniziare importa File (mp3 o wav):", "To start, import a File (mp3 or wav):")));
    Label3->setText(Q(TestoLingua("Importa un file di testo per sincronizzare", "Import a text file to synchronize")));
    Label4->setText(Q(TestoLingua("Tempo Attuale:", "Current Time:")));
    Label5->setText(Q(TestoLingua("Durata Brano:", "Song Duration:")));
    Bt_playLbl->setText(QStringLiteral("Play"));
    Btn_stopLbl->setText(QStringLiteral("Stop"));
    btnExportLRCLbl->setText(Q(TestoLingua("Esporta Dalvento .lrc", "Export Sync .lrc")));
    btnExportSRTLbl->setText(Q(TestoLingua("Esporta Dalvento .srt", "Export Sync .srt")));
    AiutoMenu->setText(Q(GetLocString("rsMenuAiuto")));
}

void TFdalventolyr::CostruisciLayoutDalvento() {
    const int W = Sc(974), H = Sc(736);
    const int altezza = MenuEContenuto(MenuPrincipale, Contenuto, W, H);
    Image1->setGeometry(Sc(16), Sc(6), Sc(40), Sc(40));
    Image1->setScaledContents(true);
    TemaEtichetta(Label1, Sc(16) + Sc(52), Sc(6), W - 2 * Sc(16) - Sc(52), Sc(40), TemaTxt, true, -Sc(22), false);
    titoli_[0] = TemaTitoloSezione(Contenuto, 1, Sc(16), Sc(64));
    TemaShape(Contenuto, Sc(16), Sc(88), W - 2 * Sc(16), Sc(78), Qt::white, TemaBordo);
    TemaEtichetta(Label2, Sc(32), Sc(96), Sc(270), Sc(28), TemaTxt, false, -Sc(13), false);
    TemaCampoFile(f_mp3, Sc(300), Sc(96), W - Sc(300) - Sc(32));
    TemaEtichetta(Label3, Sc(32), Sc(130), Sc(270), Sc(28), TemaTxt, false, -Sc(13), false);
    TemaCampoFile(f_txt, Sc(300), Sc(130), W - Sc(300) - Sc(32));
    titoli_[1] = TemaTitoloSezione(Contenuto, 2, Sc(16), Sc(176));
    lb_txt->setGeometry(Sc(16), Sc(200), Sc(672), H - Sc(176) - Sc(24) - Sc(16));
    titoli_[2] = TemaTitoloSezione(Contenuto, 3, Sc(704), Sc(176));
    TemaShape(Contenuto, Sc(704), Sc(200), Sc(254), Sc(132), Qt::white, TemaBordo);
    TemaEtichetta(Label5, Sc(720), Sc(210), Sc(130), Sc(24), TemaTxt, false, -Sc(13), false);
    TemaEtichetta(l_durata, Sc(852), Sc(210), Sc(90), Sc(24), TemaTxt, true, -Sc(15), true);
    TemaEtichetta(Label4, Sc(720), Sc(242), Sc(130), Sc(24), TemaTxt, false, -Sc(13), false);
    TemaEtichetta(l_tattuale, Sc(852), Sc(242), Sc(90), Sc(24), TemaAcc, true, -Sc(15), true);
    TemaPulsante(Bt_play, Sc(720), Sc(280), Sc(108), Sc(40), TemaAcc, Qt::white, -Sc(14));
    TemaPulsante(Btn_stop, Sc(836), Sc(280), Sc(106), Sc(40), TemaSec, TemaTxt, -Sc(14));
    titoli_[3] = TemaTitoloSezione(Contenuto, 4, Sc(704), Sc(344));
    TemaShape(Contenuto, Sc(704), Sc(368), Sc(254), Sc(112), Qt::white, TemaBordo);
    TemaPulsante(btnExportSRT, Sc(720), Sc(380), Sc(222), Sc(40), TemaAcc, Qt::white, -Sc(14));
    TemaPulsante(btnExportLRC, Sc(720), Sc(428), Sc(222), Sc(40), TemaChip, TemaAcc, -Sc(14));
    for (platform::Pannello* p : {Bt_play, Btn_stop, btnExportSRT, btnExportLRC})
        for (QLabel* l : p->findChildren<QLabel*>()) l->setGeometry(0, 0, p->width(), p->height());
    setFixedSize(W, altezza);
    AggiornaTitoliSezioni();
}

int32_t TFdalventolyr::RigheVisibiliAttuali() const {
    const int quante = lb_txt->height() / kAltezzaVoce;
    return quante < 1 ? 21 : quante;
}

void TFdalventolyr::AggiornaFinestra(int32_t prima) {
    prima = std::max(0, prima);
    if (!FRighe.empty()) prima = std::min(prima, static_cast<int32_t>(FRighe.size()) - 1);
    lb_txt->setUpdatesEnabled(false);
    lb_txt->clear();
    for (int32_t i = prima; size_t(i) < FRighe.size() && i - prima < RigheVisibiliAttuali(); ++i) {
        auto* voce = new QListWidgetItem(Q(RigaDisplay(FRighe, i)), lb_txt);
        voce->setSizeHint(QSize(0, kAltezzaVoce));
    }
    lb_txt->setUpdatesEnabled(true);
    FPrimaRigaFinestra = prima;
}

void TFdalventolyr::AggiornaRigaVisibile(int32_t i) {
    const int32_t riga = i - FPrimaRigaFinestra;
    if (riga >= 0 && riga < lb_txt->count()) lb_txt->item(riga)->setText(Q(RigaDisplay(FRighe, i)));
}

void TFdalventolyr::ScrollaSeServe(int32_t i) {
    if (i < FPrimaRigaFinestra || i > FPrimaRigaFinestra + RigheVisibiliAttuali() - 2) AggiornaFinestra(i);
    lb_txt->setCurrentRow(i - FPrimaRigaFinestra);
}

int32_t TFdalventolyr::RigaCorrente() const {
    const int selezionata = lb_txt->currentRow();
    return selezionata < 0 ? -1 : selezionata + FPrimaRigaFinestra;
}

int64_t TFdalventolyr::GetAudioPositionMilli() const {
    if (!avviata_) return FOffsetMs;
    return static_cast<int64_t>(ProcessAudio.TrascorsiMs()) + FOffsetMs;
}

bool TFdalventolyr::InRiproduzione() { return ProcessAudio.InEsecuzione(); }

bool TFdalventolyr::OperazioneInCorso() { return InRiproduzione() && !FRighe.empty(); }

void TFdalventolyr::CaricaRigheTesto(const std::string& percorso) {
    std::string testo;
    if (percorso.empty() || !platform::FileEsiste(percorso) || !CaricaTestoUtf8(percorso, testo)) return;
    FRighe = RigheDaTesto(testo);
    AggiornaFinestra(0);
    lb_txt->setCurrentRow(0);
}

void TFdalventolyr::f_txtChange() { CaricaRigheTesto(f_txt->FileName()); }

void TFdalventolyr::f_mp3Change() {
    const std::string audio = f_mp3->FileName();
    if (audio.empty()) return;
    const std::string e = EstensioneMinuscola(audio);
    if (e != ".mp3" && e != ".wav") {
        Messaggio("Estensione non supportata. Seleziona un file MP3 o WAV.");
        l_durata->setText(QStringLiteral("No Time"));
        FDurataSec = 0;
        return;
    }
    FDurataSec = DurataFfprobe(audio);
    l_durata->setText(FDurataSec > 0 ? Q(MinutiSecondi(static_cast<int64_t>(FDurataSec))) : QStringLiteral("No Time"));
    const std::string testo = TrovaTestoOmonimo(audio);
    if (testo.empty()) return;
    f_txt->ImpostaFileName(testo);
    CaricaRigheTesto(testo);
}

void TFdalventolyr::FormDropFiles(const std::vector<std::string>& file) {
    bool usato = false;
    static const std::vector<std::string> audio = {".mp3", ".wav", ".m4a", ".aac", ".flac", ".ogg", ".opus", ".wma"};
    for (const std::string& f : file) {
        if (std::find(audio.begin(), audio.end(), EstensioneMinuscola(f)) == audio.end()) continue;
        usato = true;
        if (f_mp3->FileName() == f) continue;
        f_mp3->ImpostaFileName(f);
        f_mp3Change();
    }
    for (const std::string& f : file) {
        if (EstensioneMinuscola(f) != ".txt") continue;
        usato = true;
        if (f_txt->FileName() == f) continue;
        f_txt->ImpostaFileName(f);
        f_txtChange();
    }
    if (!usato) Messaggio("Trascina un file audio (.mp3, .wav...) o un file di testo (.txt).");
}

void TFdalventolyr::Bt_playClick() {
    if (!platform::FileEsiste(f_mp3->FileName())) {
        Messaggio("Attenzione: Il file audio mp3 selezionato non esiste!");
        return;
    }
    if (!platform::FileEsiste(f_txt->FileName())) {
        Messaggio("Attenzione: Il file txt selezionato non esiste!");
        return;
    }
    lb_txt->setFocus();
    const int64_t offset = FOffsetMs;
    Btn_stopClick();
    FOffsetMs = offset;
    const std::string ffplay = RisolviPercorsoEseguibile(PathFFplay, "ffplay");
    if (!platform::FileEsiste(ffplay)) {
        Messaggio("Errore: eseguibile ffplay non trovato in: " + ffplay +
                  "\nVerificare che FFmpeg/ffplay sia installato e accessibile.");
        return;
    }
    std::vector<std::string> argomenti = {"-nodisp", "-autoexit"};
    if (FOffsetMs > 0) {
        argomenti.push_back("-ss");
        argomenti.push_back(platform::FormatFloat("0.000", static_cast<double>(FOffsetMs) / 1000.0));
    }
    argomenti.push_back("file:" + platform::PercorsoCompleto(f_mp3->FileName()));
    if (!ProcessAudio.Avvia(ffplay, argomenti, FOffsetMs)) {
        Messaggio("Errore nel lancio dell'audio: " + ProcessAudio.Errore());
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    QCoreApplication::processEvents();
    if (!ProcessAudio.InEsecuzione()) {
        Messaggio("Errore: ffplay si è chiuso subito dopo l'avvio (codice di uscita: " +
                  std::to_string(ProcessAudio.CodiceUscita()) + ").\nEseguibile usato: " + ffplay);
        return;
    }
    // The rows are timed from the moment the player is known to be up.
    ProcessAudio.ContaDaOra();
    avviata_ = true;
    TimerDurMp3->start();
    TimerSync->start();
    if (!FRighe.empty() && FOffsetMs == 0) {
        FRighe.front().Inizio = 0;
        AggiornaFinestra(0);
        lb_txt->setCurrentRow(0);
    }
}

void TFdalventolyr::Btn_stopClick() {
    TimerDurMp3->stop();
    TimerSync->stop();
    if (InRiproduzione()) {
        if (!FRighe.empty() && FermaSuRiga(FRighe, RigaCorrente(), GetAudioPositionMilli(), FDurataSec)) {
            AggiornaRigaVisibile(RigaCorrente());
            AggiornaRigaVisibile(static_cast<int32_t>(FRighe.size()) - 1);
        }
        ProcessAudio.Ferma(kAttesaFermaMs);
    }
    FOffsetMs = 0;
    l_tattuale->setText(QStringLiteral("00:00"));
}

bool TFdalventolyr::lb_txtKeyDown(int tasto) {
    if (tasto != Qt::Key_Space || !InRiproduzione()) return false;
    const int32_t corrente = RigaCorrente();
    if (lb_txt->currentRow() < 0 || corrente < 0 || size_t(corrente) >= FRighe.size()) return true;
    const int32_t prossima = BattiRiga(FRighe, corrente, GetAudioPositionMilli(), FDurataSec);
    if (prossima < 0) return true;
    AggiornaRigaVisibile(corrente);
    AggiornaRigaVisibile(prossima);
    ScrollaSeServe(prossima);
    return true;
}

void TFdalventolyr::lb_txtMouseUp() {
    if (FRighe.empty() || lb_txt->currentRow() < 0) return;
    int32_t riga = RigaCorrente();
    if (size_t(riga) >= FRighe.size()) return;
    const int64_t inizio = RipartiDaRiga(FRighe, riga);
    AggiornaFinestra(riga);
    lb_txt->setCurrentRow(0);
    FOffsetMs = inizio;
    Bt_playClick();
}

void TFdalventolyr::TimerSyncTimer() {
    if (!InRiproduzione()) return;
    const int64_t posizione = GetAudioPositionMilli();
    l_tattuale->setText(Q(MinutiSecondi(posizione / 1000)));
}

void TFdalventolyr::TimerDurMp3Timer() {
    if (!InRiproduzione()) Btn_stopClick();
}

void TFdalventolyr::btnExportSRTClick() {
    if (FRighe.empty()) return;
    const std::string audio = f_mp3->FileName();
    const std::string nome = CambiaEstensione(audio, ".srt");
    std::string errore;
    if (!platform::SostituisciFileConTesto(nome, TestoSrtSync(FRighe), errore)) {
        platform::MostraMessaggio(errore, platform::TipoMessaggio::tmErrore);
        return;
    }
    RegistraMedia(audio, arMP3);
    RegistraMedia(audio, arVideo);
    Messaggio("File SRT esportato con successo in: " + nome);
}

void TFdalventolyr::btnExportLRCClick() {
    if (FRighe.empty()) return;
    const std::string nome = CambiaEstensione(f_mp3->FileName(), ".lrc");
    std::string errore;
    if (!platform::SostituisciFileConTesto(nome, TestoLrcSync(FRighe), errore)) {
        platform::MostraMessaggio(errore, platform::TipoMessaggio::tmErrore);
        return;
    }
    Messaggio("File LRC esportato con successo in: " + nome);
}

void TFdalventolyr::CaricaDaLrc(const std::string& audio, const std::string& lrc) {
    if (!platform::FileEsiste(audio) || !platform::FileEsiste(lrc)) return;
    Btn_stopClick();
    show();
    f_mp3->ImpostaFileName(audio);
    f_mp3Change();
    std::string testo;
    if (!CaricaTestoUtf8(lrc, testo)) return;
    std::vector<std::string> testi;
    FRighe = RigheDaLrc(testo, static_cast<int64_t>(FDurataSec * 1000.0), testi);
    if (FRighe.empty()) return;
    std::string piano;
    for (const std::string& t : testi) piano += t + "\n";
    const std::string txt = CambiaEstensione(lrc, ".txt");
    std::string errore;
    platform::SostituisciFileConTesto(txt, piano, errore);  // a text that cannot be written is no loss
    f_txt->ImpostaFileName(txt);
    AggiornaFinestra(0);
    lb_txt->setCurrentRow(0);
    raise();
    activateWindow();
}

void TFdalventolyr::CaricaDaArchivio(const std::string& audio) {
    const std::string txt = TrovaTestoOmonimo(audio);
    if (!platform::FileEsiste(audio) || txt.empty()) return;
    Btn_stopClick();
    show();
    f_mp3->ImpostaFileName(audio);
    f_mp3Change();
    f_txt->ImpostaFileName(txt);
    f_txtChange();
    raise();
    activateWindow();
}

void TFdalventolyr::ArchivioMediaClick() {
    Btn_stopClick();
    if (!ServiziAppTesti().ScegliBranoDaArchivio) return;
    const std::string scelto = ServiziAppTesti().ScegliBranoDaArchivio(this, arMP3);
    if (!scelto.empty()) CaricaDaArchivio(scelto);
}

void TFdalventolyr::ApriCartellaMp3() {
    const std::string audio = Rifilato(f_mp3->FileName());
    if (audio.empty()) {
        Messaggio(TestoLingua("Scegli prima il file MP3.", "Choose the MP3 file first."));
        return;
    }
    const std::string cartella = fs::path(platform::PercorsoCompleto(audio)).parent_path().string();
    if (fs::is_directory(cartella)) ApriCartellaFile(cartella, true);
    else Messaggio(TestoLingua("La cartella non esiste piu':", "The folder no longer exists:") + "\n" + cartella);
}

void TFdalventolyr::AiutoClick() { ApriHelp("sincronizza.html", ""); }

bool TFdalventolyr::ChiusuraControllata() {
    if (!OperazioneInCorso()) return true;
    AvvisaOperazioneInCorso();
    return false;
}

void TFdalventolyr::closeEvent(QCloseEvent* evento) {
    if (!ChiusuraControllata()) {
        evento->ignore();
        return;
    }
    platform::GestisciErrori([this] { Btn_stopClick(); });
    evento->accept();
}

void TFdalventolyr::contextMenuEvent(QContextMenuEvent* evento) { PopupMenu1->exec(evento->globalPos()); }

bool TFdalventolyr::eventFilter(QObject* oggetto, QEvent* evento) {
    if (oggetto == lb_txt && evento->type() == QEvent::KeyPress) {
        bool preso = false;
        platform::GestisciErrori([&] { preso = lb_txtKeyDown(static_cast<QKeyEvent*>(evento)->key()); });
        return preso;
    }
    if (oggetto == lb_txt->viewport() && evento->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        // After the list has taken the click, so the clicked line is the selected one.
        QTimer::singleShot(0, this, platform::Protetto([this] { lb_txtMouseUp(); }));
    }
    return QWidget::eventFilter(oggetto, evento);
}
