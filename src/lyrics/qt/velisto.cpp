#include "lyrics/qt/velisto.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QTimer>

#include <cmath>
#include <filesystem>

#include "lyrics/cue_video.h"
#include "lyrics/file_intro.h"
#include "lyrics/file_video.h"
#include "lyrics/qt/revisione_testi.h"
#include "lyrics/qt/controlli_testi.h"
#include "lyrics/qt/servizi_app.h"
#include "lyrics/testo_base.h"
#include "lyrics/video_karaoke.h"
#include "platform/cartelle_sistema.h"
#include "platform/file_semplici.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/controlli.h"
#include "platform/testo_ascii.h"
#include "platform/qt/file_trascinati.h"
#include "platform/qt/tema.h"
#include "services/aiuto.h"
#include "services/apri_cartella.h"
#include "services/archivio_media.h"
#include "services/cartelle.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/messaggi.h"
#include "services/operazioni_in_corso.h"
#include "services/percorsi_programmi.h"
#include "services/preferenze_video.h"
#include "platform/qt/chiamate_accodate.h"

namespace fs = std::filesystem;

TFvelisto* FVelisto = nullptr;

namespace {

const QColor kAvvioSpento{175, 184, 157};
const QColor kRevisioneSpenta{144, 144, 144};

QString Q(const std::string& testo) { return QString::fromStdString(testo); }

void StileCampoRiga(QLineEdit* edit) {
    edit->setFrame(true);
    QFont font = edit->font();
    font.setPixelSize(Sc(13));
    font.setBold(false);
    edit->setFont(font);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: %1; }").arg(TemaTxt.name()));
    edit->setFixedHeight(Sc(28));
}

std::vector<platform::FiltroFile> Filtro(const char* descrizione, std::vector<std::string> estensioni) {
    return {{descrizione, std::move(estensioni)}};
}

bool Tra(const std::string& e, std::initializer_list<const char*> elenco) {
    for (const char* voce : elenco)
        if (e == voce) return true;
    return false;
}

}  // namespace

TFvelisto::TFvelisto(QWidget* genitore)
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
      Label6(Nominato(new QLabel(Contenuto), "Label6")),
      f_mp3(Nominato(new platform::CampoFile(Contenuto), "f_mp3")),
      f_srt(Nominato(new platform::CampoFile(Contenuto), "f_srt")),
      f_img(Nominato(new platform::CampoFile(Contenuto), "f_img")),
      BtnAvviaVideo(PulsanteConEtichetta(Contenuto, "BtnAvviaVideo", BtnAvviaVideoLbl, "BtnAvviaVideoLbl",
                                         [this] {
                                             if (BtnAvviaVideo->isEnabled()) BtnAvviaVideoClick();
                                         })),
      LabelTempoRimanente(Nominato(new QLabel(Contenuto), "LabelTempoRimanente")),
      BtnScegliFont(PulsanteConEtichetta(Contenuto, "BtnScegliFont", BtnScegliFontLbl, "BtnScegliFontLbl",
                                         [this] { BtnScegliFontClick(); })),
      LabelFontSelezionato(Nominato(new QLabel(Contenuto), "LabelFontSelezionato")),
      ProgressBar1(Nominato(new QProgressBar(Contenuto), "ProgressBar1")),
      e_riga1(Nominato(new QLineEdit(Contenuto), "e_riga1")),
      e_riga2(Nominato(new QLineEdit(Contenuto), "e_riga2")),
      BtnRivediTesti(Nominato(new platform::Pannello(Contenuto), "BtnRivediTesti")),
      BtnApriCartella(Nominato(new platform::Pannello(Contenuto), "BtnApriCartella")),
      LabelStileTesti(Nominato(new QLabel(Contenuto), "LabelStileTesti")),
      ComboStileTesti(Nominato(new QComboBox(Contenuto), "ComboStileTesti")),
      TimerAvvia(Nominato(new QTimer(this), "TimerAvvia")) {
    FormCreate();
}

TFvelisto::~TFvelisto() {
    TogliFinestraOperazioni(foVelisto);
    if (FVelisto == this) FVelisto = nullptr;
}

void TFvelisto::FormCreate() {
    setObjectName(QStringLiteral("FVelisto"));
    platform::ApriNelloSchermo(this);
    InCorso = false;
    RegistraFinestraOperazioni(foVelisto, [this] { return OperazioneInCorso(); });
    platform::AccettaFileTrascinati(this, [this](const std::vector<std::string>& file) { FormDropFiles(file); });
    e_riga1->clear();
    e_riga2->clear();
    e_riga1->setMaxLength(150);
    e_riga2->setMaxLength(150);
    FontDialog1.Nome = "DejaVu Sans";
    FontDialog1.Misura = 32;
    CaricaPreferenzeVideo();
    PopupMenu1->addAction(ArchivioMenu);
    PopupMenu1->addAction(AiutoMenu);
    connect(ArchivioMenu, &QAction::triggered, this, platform::Protetto([this] { ArchivioMediaClick(); }));
    connect(AiutoMenu, &QAction::triggered, this, platform::Protetto([this] { AiutoClick(); }));
    CreaMenuPrincipale();
    const std::string home = platform::CartellaHome();
    f_mp3->CartellaIniziale = home;
    f_srt->CartellaIniziale = home;
    if (!fs::is_directory(f_img->CartellaIniziale)) f_img->CartellaIniziale = home;
    f_mp3->Filtri = Filtro("Audio MP3/WAV", {"mp3", "MP3", "wav", "WAV"});
    f_srt->Filtri = Filtro("FiltroSrt", {"srt", "Srt", "SRT"});
    f_img->Filtri = Filtro("FiltroImg", {"jpg", "Jpg", "JPG", "png", "Png", "PNG"});
    f_mp3->OnChange = [this](QObject*) { f_mp3Change(); };
    f_srt->OnChange = [this](QObject*) { f_srtChange(); };
    f_img->OnChange = [this](QObject*) { f_imgChange(); };
    platform::Eventi(BtnApriCartella).OnClick = [this](QWidget*) { BtnApriCartellaClick(); };
    platform::Eventi(BtnRivediTesti).OnClick = [this](QWidget*) { BtnRivediTestiClick(); };
    connect(TimerAvvia, &QTimer::timeout, this, platform::Protetto([this] { TimerAvviaTimer(); }));
    f_srt->setEnabled(false);
    f_img->setEnabled(false);
    BtnAvviaVideo->setEnabled(false);
    for (const std::string* p : {&PathFFmpeg, &PathFFprobe, &PathFFplay}) AssicuraEseguibile(*p);
    AggiornaTestiForm();
    CostruisciLayoutVideo();
}

void TFvelisto::CreaMenuPrincipale() {
    if (MenuPrincipale) return;
    MenuPrincipale = Nominato(new QMenuBar(this), "MenuPrincipale");
    menuBrani_ = MenuPrincipale->addMenu(QString());
    menuArchivio_ = menuBrani_->addAction(QString(), this, platform::Protetto([this] { ArchivioMediaClick(); }));
    menuAiuto_ = MenuPrincipale->addMenu(QStringLiteral("?"));
    menuGuida_ = menuAiuto_->addAction(QString(), this, platform::Protetto([this] { AiutoClick(); }));
    menuInformazioni_ = menuAiuto_->addAction(QString(), this, platform::Protetto([] {
        if (ServiziAppTesti().MostraInformazioniApp) ServiziAppTesti().MostraInformazioniApp();
    }));
    AggiornaTestiMenu();
}

void TFvelisto::AggiornaTestiMenu() {
    if (!MenuPrincipale) return;
    menuBrani_->setTitle(Q(TestoLingua("Brani", "Songs")));
    menuArchivio_->setText(Q(TestoLingua("Archivio Brani Video...", "Video song archive...")));
    menuGuida_->setText(Q(TestoLingua("Aiuto", "Help")));
    menuInformazioni_->setText(Q(TestoLingua("Informazioni su Tobrisa...", "About Tobrisa...")));
}

void TFvelisto::CostruisciLayoutVideo() {
    const int m = Sc(16);
    const int W = Sc(852);
    const int I = W - 2 * m;
    const int altezza = MenuEContenuto(MenuPrincipale, Contenuto, W, Sc(520) + Sc(44) + Sc(16));
    Image1->setGeometry(m, Sc(6), Sc(40), Sc(40));
    Image1->setScaledContents(true);
    TemaEtichetta(Label1, m + Sc(52), Sc(6), I - Sc(52), Sc(40), TemaTxt, true, -Sc(22), false);
    titoli_[0] = TemaTitoloSezione(Contenuto, 1, m, Sc(64));
    TemaPulsante(BtnRivediTesti, m + I - Sc(380), Sc(62), Sc(160), Sc(28), TemaChip, TemaAcc, -Sc(12));
    TemaPulsante(BtnApriCartella, m + I - Sc(210), Sc(62), Sc(210), Sc(28), TemaChip, TemaAcc, -Sc(12));
    TemaShape(Contenuto, m, Sc(88), I, Sc(112), Qt::white, TemaBordo);
    const int righe[] = {Sc(96), Sc(130), Sc(164)};
    QLabel* etichette[] = {Label2, Label3, Label4};
    platform::CampoFile* campi[] = {f_mp3, f_srt, f_img};
    for (int i = 0; i < 3; ++i) {
        TemaEtichetta(etichette[i], m + Sc(16), righe[i], Sc(220), Sc(28), TemaTxt, false, -Sc(13), false);
        TemaCampoFile(campi[i], m + Sc(240), righe[i], I - Sc(256));
    }
    titoli_[1] = TemaTitoloSezione(Contenuto, 2, m, Sc(210));
    TemaShape(Contenuto, m, Sc(234), I, Sc(84), Qt::white, TemaBordo);
    TemaEtichetta(Label5, m + Sc(16), Sc(242), Sc(220), Sc(28), TemaTxt, false, -Sc(13), false);
    TemaEtichetta(Label6, m + Sc(16), Sc(280), Sc(220), Sc(28), TemaTxt, false, -Sc(13), false);
    StileCampoRiga(e_riga1);
    StileCampoRiga(e_riga2);
    e_riga1->setGeometry(m + Sc(240), Sc(242), I - Sc(256), Sc(28));
    e_riga2->setGeometry(m + Sc(240), Sc(280), I - Sc(256), Sc(28));
    titoli_[2] = TemaTitoloSezione(Contenuto, 3, m, Sc(328));
    TemaShape(Contenuto, m, Sc(352), I, Sc(96), Qt::white, TemaBordo);
    TemaPulsante(BtnScegliFont, m + Sc(16), Sc(362), Sc(200), Sc(32), TemaChip, TemaAcc, -Sc(13));
    BtnScegliFontLbl->setGeometry(0, 0, Sc(200), Sc(32));
    TemaEtichetta(LabelFontSelezionato, m + Sc(232), Sc(362), I - Sc(248), Sc(32), TemaTxt, false, -Sc(13), false);
    TemaEtichetta(LabelStileTesti, m + Sc(16), Sc(406), Sc(210), Sc(28), TemaTxt, false, -Sc(13), false);
    ComboStileTesti->setGeometry(m + Sc(232), Sc(406), Sc(360), Sc(28));
    TemaEtichetta(LabelTempoRimanente, m, Sc(460), I, Sc(24), TemaAcc, true, -Sc(14), false);
    LabelTempoRimanente->setAlignment(Qt::AlignCenter);
    ProgressBar1->setGeometry(m, Sc(490), I, Sc(20));
    ProgressBar1->setRange(0, 100);
    TemaPulsante(BtnAvviaVideo, m, Sc(520), I, Sc(44), TemaAcc, Qt::white, -Sc(15));
    BtnAvviaVideoLbl->setGeometry(0, 0, I, Sc(44));
    setFixedSize(W, altezza);
    AggiornaTestiLayoutVideo();
    AggiornaPulsanteRevisione();
    TimerAvvia->start(200);
}

void TFvelisto::AggiornaTestiLayoutVideo() {
    ArchivioMenu->setText(Q(TestoLingua("Archivio Brani Video...", "Video song archive...")));
    const int indice = ComboStileTesti->currentIndex();
    ComboStileTesti->clear();
    ComboStileTesti->addItem(Q(TestoLingua("Riga per riga", "Line by line")));
    ComboStileTesti->addItem(Q(TestoLingua("4 righe con parola evidenziata", "4 lines, highlighted word by word")));
    ComboStileTesti->setCurrentIndex(indice < 0 ? 1 : indice);
    const char* titoli[3][2] = {{"File di ingresso", "Input files"},
                                {"Intestazione iniziale (fino alla prima riga del testo)",
                                 "Opening title (shown until the first lyric line)"},
                                {"Font dei sottotitoli", "Subtitle font"}};
    for (int i = 0; i < 3; ++i)
        if (titoli_[i]) titoli_[i]->setText(Q(TestoLingua(titoli[i][0], titoli[i][1])));
    BtnApriCartella->ImpostaCaption(Q(TestoLingua("Apri cartella MP3 / MP4", "Open MP3 / MP4 folder")));
    BtnApriCartella->setToolTip(Q(TestoLingua("Apre la cartella che contiene l'MP3 e l'MP4.",
                                              "Opens the folder that contains the MP3 and the MP4.")));
    Label5->setText(Q(TestoLingua("Riga 1:", "Line 1:")));
    Label6->setText(Q(TestoLingua("Riga 2:", "Line 2:")));
    e_riga1->setPlaceholderText(Q(TestoLingua("Titolo - Artista (vuoto = dal MIDI)", "Title - Artist (empty = from the MIDI)")));
    e_riga2->setPlaceholderText(Q(TestoLingua("Es. Base creata da... (facoltativo)", "e.g. Backing track by... (optional)")));
    LabelStileTesti->setText(Q(TestoLingua("Stile dei testi:", "Lyrics style:")));
}

void TFvelisto::AggiornaTestiForm() {
    AggiornaTestiLayoutVideo();
    AggiornaPulsanteRevisione();
    AggiornaTestiMenu();
    setWindowTitle(Q(TestoLingua("Velisto Sincronizzato (mp4)", "Create Synchronized Video (mp4)")));
    Label1->setText(Q(TestoLingua("Velisto sincronizzato mp4", "Create synchronized mp4 video")));
    // The captions' column has a fixed width: a longer caption ends in "…" and its hint holds it.
    platform::TestoAdattato(Label2, Q(TestoLingua("Scegli il file mp3 per audio:", "Choose the mp3 file for audio:")));
    platform::TestoAdattato(Label3, Q(TestoLingua("Scegli il file srt per testi:", "Choose the srt file for lyrics:")));
    platform::TestoAdattato(
        Label4, Q(TestoLingua("Scegli il file jpg/png per sfondo:", "Choose the jpg/png file for background:")));
    BtnAvviaVideoLbl->setText(Q(TestoLingua("Velisto Mp4", "Create Mp4 Video")));
    BtnScegliFontLbl->setText(Q(TestoLingua("Scegli Font Video", "Choose Video Font")));
    LabelFontSelezionato->setText(
        Q(TestoLingua("Font attualmente selezionato: ", "Currently selected font: ") + DescrizioneFont()));
    AiutoMenu->setText(Q(GetLocString("rsMenuAiuto")));
}

std::string TFvelisto::DescrizioneFont() const {
    return FontDialog1.Nome + ", " + std::to_string(FontDialog1.Misura != 0 ? std::abs(FontDialog1.Misura) : 32) +
           " pt";
}

void TFvelisto::CaricaPreferenzeVideo() {
    TPreferenzeVideo p{FontDialog1.Nome, FontDialog1.Misura, FontDialog1.Stile, FontDialog1.Colore,
                       platform::CartellaHome()};
    LeggiPreferenzeVideo(PercorsoIniPrincipale(), p);
    FontDialog1 = {p.FontNome, p.FontMisura, p.FontStile & 15, p.FontColore};
    f_img->CartellaIniziale = p.UltimaCartellaSfondi;
}

void TFvelisto::SalvaPreferenzeVideo() {
    try {
        ScriviPreferenzeVideo(PercorsoIniPrincipale(), {FontDialog1.Nome, FontDialog1.Misura, FontDialog1.Stile,
                                                        FontDialog1.Colore, f_img->CartellaIniziale});
    } catch (const std::exception& e) {
        platform::MostraMessaggio(std::string("Impossibile salvare le preferenze video: ") + e.what(),
                                  platform::TipoMessaggio::tmErrore);
    }
}

void TFvelisto::f_mp3Change() {
    PercorsoAudio = f_mp3->FileName();
    if (PercorsoAudio.empty()) return;
    const std::string r1 = Rifilato(e_riga1->text().toStdString());
    const std::string r2 = Rifilato(e_riga2->text().toStdString());
    if ((r1.empty() && r2.empty()) ||
        (e_riga1->text().toStdString() == TitoloAuto1 && e_riga2->text().toStdString() == TitoloAuto2)) {
        TitoloAuto1.clear();
        TitoloAuto2.clear();
        LeggiIntroTxt(PercorsoAudio, TitoloAuto1, TitoloAuto2);
        e_riga1->setText(Q(TitoloAuto1));
        e_riga2->setText(Q(TitoloAuto2));
    }
    AggiornaPulsanteRevisione();
    const double d = GetAudioDuration(PercorsoAudio, false);
    if (d <= 0) return;
    const auto secondi = static_cast<int64_t>(d);
    char testo[64];
    std::snprintf(testo, sizeof testo, "Durata traccia rilevata: %.2lld:%.2lld", static_cast<long long>(secondi / 60),
                  static_cast<long long>(secondi % 60));
    LabelTempoRimanente->setText(QString::fromLatin1(testo));
    f_srt->setEnabled(true);
    const std::string srt = TrovaSrtOmonimo(PercorsoAudio);
    if (!srt.empty() && platform::FileEsiste(srt)) {
        f_srt->ImpostaFileName(srt);
        PercorsoSrt = srt;
        AggiornaPulsanteRevisione();
        f_img->setEnabled(true);
    }
}

void TFvelisto::f_srtChange() {
    PercorsoSrt = f_srt->FileName();
    AggiornaPulsanteRevisione();
    const bool esiste = platform::FileEsiste(PercorsoSrt);
    f_img->setEnabled(esiste);
    BtnAvviaVideo->setEnabled(esiste && platform::FileEsiste(f_mp3->FileName()) &&
                              platform::FileEsiste(f_img->FileName()));
}

void TFvelisto::f_imgChange() {
    PercorsoImmagine = f_img->FileName();
    if (!platform::FileEsiste(PercorsoImmagine)) return;
    f_img->CartellaIniziale = fs::path(platform::PercorsoCompleto(PercorsoImmagine)).parent_path().string();
    SalvaPreferenzeVideo();
    if (platform::FileEsiste(f_mp3->FileName()) && platform::FileEsiste(f_srt->FileName()))
        BtnAvviaVideo->setEnabled(true);
}

void TFvelisto::FormDropFiles(const std::vector<std::string>& file) {
    bool usato = false;
    for (const std::string& f : file) {
        if (!Tra(EstensioneMinuscola(f), {".mp3", ".wav", ".m4a", ".aac", ".flac", ".ogg", ".opus", ".wma"})) continue;
        f_mp3->ImpostaFileName(f);
        f_mp3Change();
        usato = true;
    }
    for (const std::string& f : file) {
        if (EstensioneMinuscola(f) != ".srt") continue;
        f_srt->ImpostaFileName(f);
        f_srtChange();
        usato = true;
    }
    for (const std::string& f : file) {
        if (!Tra(EstensioneMinuscola(f), {".jpg", ".jpeg", ".png", ".bmp", ".gif", ".webp"})) continue;
        f_img->ImpostaFileName(f);
        f_imgChange();
        usato = true;
    }
    if (!usato)
        platform::MostraMessaggio("Trascina un file audio (.mp3, .wav...), un .srt o un'immagine (.jpg, .png...).");
}

void TFvelisto::CaricaDaArchivio(const std::string& audio) {
    if (InCorso) {
        platform::MostraMessaggio("Attendi il termine della creazione video.");
        return;
    }
    const std::string srt = TrovaSrtOmonimo(audio);
    if (!platform::FileEsiste(audio) || srt.empty()) return;
    show();
    f_srt->ImpostaFileName("");
    PercorsoSrt.clear();
    BtnAvviaVideo->setEnabled(false);
    f_mp3->ImpostaFileName(audio);
    f_mp3Change();
    f_srt->ImpostaFileName(srt);
    f_srtChange();
    raise();
    activateWindow();
}

void TFvelisto::BtnScegliFontClick() {
    const std::optional<platform::FontScelto> scelto =
        platform::DialoghiAttivi().ScegliFont(TestoLingua("Scegli Font Video", "Choose Video Font"), FontDialog1);
    if (!scelto) return;
    FontDialog1 = *scelto;
    SalvaPreferenzeVideo();
    LabelFontSelezionato->setText(
        Q(TestoLingua("Font attualmente selezionato: ", "Currently selected font: ") + DescrizioneFont()));
}

void TFvelisto::BtnApriCartellaClick() {
    const std::string audio = Rifilato(f_mp3->FileName());
    if (audio.empty()) {
        platform::MostraMessaggio(TestoLingua("Scegli prima il file MP3.", "Choose the MP3 file first."));
        return;
    }
    const std::string cartella = fs::path(platform::PercorsoCompleto(audio)).parent_path().string();
    if (fs::is_directory(cartella)) ApriCartellaFile(cartella, true);
    else platform::MostraMessaggio("La cartella non esiste piu':\n" + cartella);
}

void TFvelisto::ArchivioMediaClick() {
    if (InCorso || !ServiziAppTesti().ScegliBranoDaArchivio) return;
    const std::string scelto = ServiziAppTesti().ScegliBranoDaArchivio(this, arVideo);
    if (!scelto.empty()) CaricaDaArchivio(scelto);
}

void TFvelisto::AiutoClick() { ApriHelp("velisto.html", ""); }

void TFvelisto::TimerAvviaTimer() {
    const QColor colore = BtnAvviaVideo->isEnabled() ? TemaAcc : kAvvioSpento;
    if (colore != BtnAvviaVideo->Colore()) TemaStilePulsante(BtnAvviaVideo, colore, Qt::white, -Sc(15));
    for (QLabel* l : BtnAvviaVideo->findChildren<QLabel*>()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        p.setColor(QPalette::Disabled, QPalette::WindowText, Qt::white);
        l->setPalette(p);
    }
}

std::string TFvelisto::FirmaRevisione() const { return ::FirmaRevisione(f_mp3->FileName(), f_srt->FileName()); }

void TFvelisto::AggiornaPulsanteRevisione() {
    const bool pronto =
        !InCorso && platform::FileEsiste(f_mp3->FileName()) && platform::FileEsiste(f_srt->FileName());
    TemaStilePulsante(BtnRivediTesti, TemaChip, pronto ? TemaAcc : kRevisioneSpenta, -Sc(12));
    BtnRivediTesti->ImpostaCaption(Q(TestoLingua("Rivedi testi", "Review lyrics")));
}

void TFvelisto::BtnRivediTestiClick() {
    if (InCorso) return;
    const std::string firma = FirmaRevisione();
    if (firma.empty()) return;
    const TArrayCueSrt cue = CaricaCueSrt(f_srt->FileName());
    if (cue.empty()) {
        platform::MostraMessaggio("SRT senza righe valide.");
        return;
    }
    TRigheVideo righe = firma == FirmaRevisioneSalvata ? RigheRevisione : TRigheVideo{};
    std::vector<std::string> testi, tempi;
    for (const TCueSrt& c : cue) {
        testi.push_back(c.Testo);
        tempi.push_back(SecondiFFmpeg(c.Inizio) + " - " + SecondiFFmpeg(c.Fine));
    }
    if (RivediTestiVideo(testi, tempi, righe, NomeFileDi(f_mp3->FileName()))) {
        RigheRevisione = righe;
        FirmaRevisioneSalvata = firma;
    }
}

void TFvelisto::BtnAvviaVideoClick() {
    if (InCorso) return;
    PercorsoAudio = f_mp3->FileName();
    PercorsoSrt = f_srt->FileName();
    PercorsoImmagine = f_img->FileName();
    TControlliVideo c;
    c.Audio = PercorsoAudio;
    c.Srt = PercorsoSrt;
    c.Immagine = PercorsoImmagine;
    c.Riga1 = e_riga1->text().toStdString();
    c.Riga2 = e_riga2->text().toStdString();
    c.FontNome = FontDialog1.Nome;
    c.FontSize = FontDialog1.Misura;
    c.FontGrassetto = (FontDialog1.Stile & 1) != 0;
    c.StileParole = ComboStileTesti->currentIndex() != 0;
    c.RigheRevisione = RigheRevisione;
    c.FirmaRevisioneSalvata = FirmaRevisioneSalvata;
    TFinestraVideo f;
    f.Stato = [this](const std::string& t) { LabelTempoRimanente->setText(Q(t)); };
    f.Avanzamento = [this](int32_t p) { ProgressBar1->setValue(p); };
    f.AbilitaAvvio = [this](bool attivo) {
        BtnAvviaVideo->setEnabled(attivo);
        AggiornaPulsanteRevisione();
    };
    f.CedeEventi = [] { QCoreApplication::processEvents(); };
    CreaVideoKaraoke(InCorso, c, f);
}

bool TFvelisto::ChiusuraControllata() {
    if (!OperazioneInCorso()) return true;
    AvvisaOperazioneInCorso();
    return false;
}

void TFvelisto::closeEvent(QCloseEvent* evento) {
    if (ChiusuraControllata()) {
        evento->accept();
    } else {
        evento->ignore();
    }
}

void TFvelisto::contextMenuEvent(QContextMenuEvent* evento) { PopupMenu1->exec(evento->globalPos()); }
