/*
 * Builds and runs the launcher: a header with logo, language box and update link, and five cards
 * that open the tools. Creation sets the start language before building the layout; showing the
 * window starts a quiet update check. A MIDI path from the command line, a drop or a second start
 * waits in PercorsoMidiRicevuto until a queued call hands it to the Brevinto window. The card
 * arrays share the index of kSchede, which ties texts, colours and clicks together. Closing is
 * refused while operations run; otherwise the other windows are closed and the launcher is
 * deleted.
 */
#include "app/qt/accesso.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QShowEvent>
#include <exception>

#include "ai/qt/inventa_audio.h"
#include "ai/qt/inventa_licenze.h"
#include "services/aiuto.h"
#include "app/controllo_aggiornamenti.h"
#include "services/distribuzione.h"
#include "app/file_ricevuti.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/messaggi.h"
#include "services/operazioni_in_corso.h"
#include "services/percorsi_programmi.h"
#include "app/qt/layout_accesso.h"
#include "lyrics/qt/dalventolyr.h"
#include "lyrics/qt/velisto.h"
#include "platform/dialoghi.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/file_trascinati.h"
#include "platform/qt/tema.h"
#include "transcription/qt/trasforma_audio_midi.h"
#include "ui/brevinto.h"

// Set at the start of the constructor and cleared by the destructor, so callers test it for null.
TFaccesso* FAccesso = nullptr;
// Null while the window is not open: the card's click creates it and TrasformaAudioMidiChiuso
// clears the pointer.
TFormTrasformaAudioMidi* FTrasformaAudioMidi = nullptr;
// Same life as above, but creation also depends on the licence question.
TFormInventaAudio* FInventaAudio = nullptr;

namespace {

// One card. Nome is the panel's object name and the prefix of its border, title and description
// names; Glifo is the index given to TemaGlifo.
struct TScheda {
    const char* Nome;
    const char* TitoloIt;
    const char* TitoloEn;
    const char* DescrizioneIt;
    const char* DescrizioneEn;
    int Glifo;
    // A member pointer, called on the launcher that built the card.
    void (TFaccesso::*Clic)();
};

// The position in this table is the card's index everywhere: in RettangoloScheda, in the four
// widget arrays and, plus one, in the tags. Reordering the rows moves the cards, but the array
// size must follow any added row.
const std::array<TScheda, 5> kSchede = {{
    {"bt_brevinto", "Brevinto", "Brevinto", "Converte MIDI/KAR in audio MP3 o WAV.", "Convert MIDI/KAR to MP3 or WAV.",
     0, &TFaccesso::bt_brevintoClick},
    {"bt_audioMidi", "Trasforma Audio/MIDI IA", "Audio to MIDI AI",
     "Trascrive l'audio con Notarel in tracce MIDI. Beta testing.",
     "Transcribe audio with Notarel into MIDI tracks. Beta testing.", 1, &TFaccesso::bt_audioMidiClick},
    {"bt_inventaAudio", "Inventa da audio IA", "Invent from Audio AI",
     "Crea varianti musicali da un audio con un modello IA. Beta testing.",
     "Create musical variations from audio with an AI model. Beta testing.", 1, &TFaccesso::bt_inventaAudioClick},
    {"bt_dalventotxt", "Dalvento Lyrics", "Dalvento Lyrics", "Sincronizza il testo ed esporta SRT o LRC.",
     "Sync lyrics and export SRT or LRC subtitles.", 1, &TFaccesso::bt_dalventotxtClick},
    {"bt_creamp4", "Velisto", "Velisto", "Crea MP4 con immagine e sottotitoli sincronizzati.",
     "Create a synced MP4 with background and subtitles.", 2, &TFaccesso::bt_creamp4Click},
}};

const QColor kSchedaEvidenziata{236, 242, 239};
const QColor kBordoEvidenziato{143, 181, 167};

QString Q(const std::string& testo) { return QString::fromStdString(testo); }

// The whole screen, panels and taskbars included; 1920x1080 stands in when no screen is reported.
QRect SchermoPrimario() {
    const QScreen* schermo = QGuiApplication::primaryScreen();
    return schermo != nullptr ? schermo->geometry() : QRect(0, 0, 1920, 1080);
}

// The cast drops the fraction, so 96.6 gives 96, which is also the value without a screen.
int32_t DpiSchermo() {
    const QScreen* schermo = QGuiApplication::primaryScreen();
    return schermo != nullptr ? static_cast<int32_t>(schermo->logicalDotsPerInch()) : 96;
}

// The product's mark: the note glyph in white on an accent square.
QPixmap Logo(int lato) {
    // Drawn at twice the shown size and scaled down by the label: for lato 32 the image is 64
    // pixels wide, with corners of radius 16 and a glyph of 40 pixels.
    QPixmap immagine(lato * 2, lato * 2);
    immagine.fill(Qt::transparent);
    QPainter pittore(&immagine);
    pittore.setRenderHint(QPainter::Antialiasing);
    pittore.setPen(Qt::NoPen);
    pittore.setBrush(TemaAcc);
    pittore.drawRoundedRect(immagine.rect(), lato / 2.0, lato / 2.0);
    QFont font = pittore.font();
    font.setPixelSize(lato * 5 / 4);
    pittore.setFont(font);
    pittore.setPen(Qt::white);
    pittore.drawText(immagine.rect(), Qt::AlignCenter, TemaGlifo(0));
    return immagine;
}

// Works for a hidden window as well as for one already open behind others: show alone would not
// bring the latter forward.
void MostraInPrimoPiano(QWidget* finestra) {
    finestra->show();
    finestra->raise();
    finestra->activateWindow();
}

// Re-texts one window; a failure is logged with the window's tag and raised again.
template <typename Finestra>
void Ritesta(const char* tag, Finestra* finestra) {
    // Lets a language change run before the other windows exist.
    if (finestra == nullptr) return;
    try {
        finestra->AggiornaTestiForm();
    } catch (const std::exception& errore) {
        RegistraErroreLingua(tag, errore);
        // Raising again stops OnLinguaChanged there: later windows keep their old texts and the
        // choice is not saved.
        throw;
    }
}

}  // namespace

TFaccesso::TFaccesso(const QStringList& argomenti)
    : QWidget(nullptr), PopupAccesso(new QMenu(this)), AiutoForm(new QAction(this)), FontiAI(new QAction(this)),
      cb_lingua(nullptr) {
    // Comes before FormCreate so that code called during creation already finds the launcher.
    FAccesso = this;
    FormCreate(argomenti);
}

TFaccesso::~TFaccesso() {
    // The test keeps this destructor from clearing a pointer that refers to another launcher.
    if (FAccesso == this) FAccesso = nullptr;
}

// The order matters: the language box must exist before the start language is chosen, and the
// layout comes last because it moves that box into the header and writes the card texts in the
// language already set.
void TFaccesso::FormCreate(const QStringList& argomenti) {
    setObjectName(QStringLiteral("FAccesso"));
    platform::ApriNelloSchermo(this, platform::TApertura::apSuoPosto);
    // The close query is closeEvent's ChiusuraControllata.
    if (!ConfiguraPercorsiDipendenze()) TerminaPerErrorePacchetto();

    PopupAccesso->setObjectName(QStringLiteral("PopupAccesso"));
    AiutoForm->setObjectName(QStringLiteral("AiutoForm"));
    FontiAI->setObjectName(QStringLiteral("FontiAI"));
    PopupAccesso->addAction(AiutoForm);
    PopupAccesso->addAction(FontiAI);
    connect(AiutoForm, &QAction::triggered, this, platform::Protetto([this] { AiutoFormClick(); }));
    connect(FontiAI, &QAction::triggered, this, platform::Protetto([this] { FontiAIClick(); }));

    // Only the first argument is considered. Its path is just stored here, as FormShow opens it
    // once the launcher is on screen.
    PercorsoMidiRicevuto.clear();
    LauncherMostrato = false;
    if (!argomenti.isEmpty() && EMidi(argomenti.front().toStdString())) {
        // Made absolute so that it no longer depends on the current folder: "../a.mid" seen from
        // /home/u/m becomes /home/u/a.mid.
        PercorsoMidiRicevuto = QDir::cleanPath(QFileInfo(argomenti.front()).absoluteFilePath()).toStdString();
    }
    // Drops take the same route as files passed on by a second start.
    platform::AccettaFileTrascinati(this, [this](const std::vector<std::string>& nomi) { ApplicazioneFileRicevuti(nomi); });

    cb_lingua = new QComboBox(this);
    cb_lingua->setObjectName(QStringLiteral("cb_lingua"));
    cb_lingua->setEditable(false);
    cb_lingua->addItems({QStringLiteral("Italiano"), QStringLiteral("English")});
    // The layout later reads this height to centre the box in the header.
    cb_lingua->setFixedHeight(24);
    cb_lingua->setCurrentIndex(0);
    // Done before the signal is connected, so choosing the start language does not run the change
    // handler by itself.
    platform::GestisciErrori([this] { ScegliLinguaAvvio(); });
    connect(cb_lingua, &QComboBox::currentIndexChanged, this, platform::Protetto([this] { OnLinguaChanged(); }));
    // Called by hand because the selection above raised no handler. The cards do not exist yet, so
    // only the menu texts and any windows already created are set.
    platform::GestisciErrori([this] { OnLinguaChanged(); });

    CostruisciLayoutAccesso();
}

void TFaccesso::ScegliLinguaAvvio() {
    // Silences the box until the end of the scope: the index can change without OnLinguaChanged
    // running and saving the language again.
    const QSignalBlocker blocco(cb_lingua);
    cb_lingua->setCurrentIndex(IndiceLinguaAvvio(LeggiLinguaSalvata()));
}

// Runs at every show made by the program, not just the first; the layout call then returns at
// once.
void TFaccesso::FormShow() {
    CostruisciLayoutAccesso();
    TestiSchedeAccesso();
    const QRect schermo = SchermoPrimario();
    // Centred across and flush with the top: a window 1000 wide on a 1920 screen goes to x = 460.
    move((schermo.width() - width()) / 2, 0);
    setWindowTitle(Q("Tobrisa v" + OttieniVersioneApp()));
    // With false the user hears only of a newer version, not of a failure or of being up to date.
    ControllaAggiornamenti(OttieniVersioneApp(), false);
    // From here on ApplicazioneFileRicevuti queues the opening itself; a path that came earlier is
    // picked up by the next line.
    LauncherMostrato = true;
    // Queued rather than called, so Brevinto comes to the front after this show event has
    // finished.
    if (!PercorsoMidiRicevuto.empty()) platform::AccodaChiamata(this, [this] { ApriMidiRicevuto(); });
}

// Runs at each activation, so a launcher that was moved returns to the top centre when it becomes
// active again.
void TFaccesso::FormActivate() {
    const QRect schermo = SchermoPrimario();
    move((schermo.width() - width()) / 2, 0);
}

void TFaccesso::OnLinguaChanged() {
    // Must come first, as the texts set below are read in the current language. Index 0 is
    // Italian, matching the order in which FormCreate fills the box.
    SetLanguage(cb_lingua->currentIndex() == 0 ? langIT : langEN);
    Ritesta("accesso", this);
    Ritesta("brevinto", FBrevinto);
    Ritesta("dalventolyr", FDalventolyr);
    Ritesta("velisto", FVelisto);
    CancellaVelistoIniLegacy();
    // Stores the visible entry, "Italiano" or "English", and is reached only when every window
    // took its new texts.
    SalvaLinguaScelta(cb_lingua->currentText().toStdString());
}

void TFaccesso::AggiornaTestiForm() {
    AiutoForm->setText(Q(GetLocString("rsMenuAiuto")));
    FontiAI->setText(Q(TestoLingua("Fonti e licenze AI...", "AI sources and licences...")));
    TestiSchedeAccesso();
}

void TFaccesso::TestiSchedeAccesso() {
    // Null until the layout is built, and FormCreate asks for the texts before that; the same
    // holds for the labels in the loop.
    if (LinkAggiornamenti != nullptr) {
        LinkAggiornamenti->setText(Q(TestoLingua("Controlla aggiornamenti", "Check for updates")));
    }
    for (size_t i = 0; i < kSchede.size(); ++i) {
        if (TitoliSchede[i] == nullptr || DescrizioniSchede[i] == nullptr) continue;
        TitoliSchede[i]->setText(Q(TestoLingua(kSchede[i].TitoloIt, kSchede[i].TitoloEn)));
        DescrizioniSchede[i]->setText(Q(TestoLingua(kSchede[i].DescrizioneIt, kSchede[i].DescrizioneEn)));
    }
}

void TFaccesso::CostruisciLayoutAccesso() {
    // Both FormCreate and FormShow call this; a second pass would create every widget again on top
    // of the first.
    if (layoutAccessoCostruito_) return;
    layoutAccessoCostruito_ = true;
    const TLayoutAccesso l = CalcolaLayoutAccesso(SchermoPrimario().width(), DpiSchermo());

    QPalette tavolozza = palette();
    tavolozza.setColor(QPalette::Window, TemaBg);
    setPalette(tavolozza);
    setAutoFillBackground(true);

    auto* intestazione = new platform::Pannello(this);
    intestazione->setObjectName(QStringLiteral("PannelloIntestazione"));
    intestazione->ImpostaColore(Qt::white);
    intestazione->setGeometry(0, 0, l.W, l.H);
    TemaShape(this, 0, l.H, l.W, 1, TemaBordo, TemaBordo)->setObjectName(QStringLiteral("LineaIntestazione"));

    auto* logo = new QLabel(intestazione);
    logo->setObjectName(QStringLiteral("ImgLogo"));
    logo->setScaledContents(true);
    logo->setPixmap(Logo(Sc(32)));
    logo->setGeometry(Sc(24), (l.H - Sc(32)) / 2, Sc(32), Sc(32));

    auto* nome = new QLabel(QStringLiteral("Tobrisa"), intestazione);
    nome->setObjectName(QStringLiteral("LblProdotto"));
    TemaEtichetta(nome, Sc(66), (l.H - Sc(28)) / 2, Sc(150), Sc(28), TemaTxt, true, -Sc(17), false);

    // The box was created on the launcher itself; from here its coordinates are relative to the
    // header.
    cb_lingua->setParent(intestazione);
    QPalette coloriLingua = cb_lingua->palette();
    coloriLingua.setColor(QPalette::Text, TemaTxt);
    coloriLingua.setColor(QPalette::ButtonText, TemaTxt);
    cb_lingua->setPalette(coloriLingua);
    cb_lingua->setGeometry(l.W - Sc(24) - Sc(110), (l.H - cb_lingua->height()) / 2, Sc(110), cb_lingua->height());
    // Qt hides a widget when its parent changes, so it must be shown again.
    cb_lingua->show();

    LinkAggiornamenti = new QLabel(intestazione);
    LinkAggiornamenti->setObjectName(QStringLiteral("LinkAggiornamenti"));
    // Measured from the right edge: margin 24, box 110, gap 16, link 170. Unscaled and with a
    // width of 1000, the link spans 680 to 850 and the box starts at 866.
    TemaEtichetta(LinkAggiornamenti, l.W - Sc(24) - Sc(110) - Sc(16) - Sc(170), (l.H - Sc(20)) / 2, Sc(170), Sc(20),
                  TemaAcc, false, -Sc(12), true);
    QFont sottolineato = LinkAggiornamenti->font();
    sottolineato.setUnderline(true);
    LinkAggiornamenti->setFont(sottolineato);
    LinkAggiornamenti->setCursor(Qt::PointingHandCursor);
    platform::Eventi(LinkAggiornamenti).OnClick = [this](QWidget*) { LinkAggiornamentiClick(); };

    // Needs the launcher's palette and header done, but not the texts: the title and description
    // labels are created empty and filled by the last call.
    for (int i = 0; i < static_cast<int>(kSchede.size()); ++i) CostruisciScheda(i);

    // Equal minimum and maximum size: the user cannot resize the window, so nothing is ever laid
    // out again.
    setFixedSize(l.W, l.AltezzaClient);
    TestiSchedeAccesso();
}

void TFaccesso::CostruisciScheda(int i) {
    // Recomputed from the same screen width and DPI as in CostruisciLayoutAccesso, so both agree
    // on the card rectangles.
    const TLayoutAccesso l = CalcolaLayoutAccesso(SchermoPrimario().width(), DpiSchermo());
    const TRettangolo r = RettangoloScheda(l, i);
    const TScheda& scheda = kSchede[static_cast<size_t>(i)];

    // One pixel larger on each side, and created before the panel so that the panel covers all but
    // the edge: a card at 10,20 of 300x90 gets a shape at 9,19 of 302x92.
    platform::Forma* bordo = TemaShape(this, r.Left - 1, r.Top - 1, r.Width + 2, r.Height + 2, Qt::white, TemaBordo);
    bordo->setObjectName(QString::fromLatin1(scheda.Nome) + QStringLiteral("Bordo"));
    auto* pannello = new platform::Pannello(this);
    pannello->setObjectName(QString::fromLatin1(scheda.Nome));
    pannello->ImpostaColore(Qt::white);
    pannello->setGeometry(r.Left, r.Top, r.Width, r.Height);

    platform::Forma* chip = TemaShape(pannello, Sc(14), Sc(18), Sc(34), Sc(34), TemaChip, TemaChip);
    chip->ImpostaArrotondata(true);
    // Takes the chip's rectangle and is created after it, so the glyph is drawn over the chip.
    auto* glifo = new QLabel(TemaGlifo(scheda.Glifo), pannello);
    TemaEtichetta(glifo, Sc(14), Sc(18), Sc(34), Sc(34), TemaAcc, false, -Sc(18), false);
    glifo->setAlignment(Qt::AlignCenter);
    auto* freccia = new QLabel(TemaGlifo(3), pannello);
    TemaEtichetta(freccia, r.Width - Sc(34), Sc(4), Sc(20), Sc(28), TemaMut, false, -Sc(24), true);
    auto* titolo = new QLabel(pannello);
    titolo->setObjectName(QString::fromLatin1(scheda.Nome) + QStringLiteral("Titolo"));
    // Ends where the arrow begins: unscaled, on a card 300 wide, 52 + 214 = 266 = 300 - 34.
    TemaEtichetta(titolo, Sc(52), Sc(8), r.Width - Sc(86), Sc(22), TemaTxt, true, -Sc(12), false);
    titolo->setWordWrap(false);
    auto* descrizione = new QLabel(pannello);
    descrizione->setObjectName(QString::fromLatin1(scheda.Nome) + QStringLiteral("Descrizione"));
    TemaEtichetta(descrizione, Sc(52), Sc(31), r.Width - Sc(76), Sc(52), TemaMut, false, -Sc(10), false);
    descrizione->setWordWrap(true);
    descrizione->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    const auto clic = scheda.Clic;
    // The children cover parts of the panel and receive the mouse there, so each gets the same
    // tag, cursor, click and enter handler; otherwise clicks on the title or icon would depend on
    // how they are passed on.
    for (QWidget* elemento : std::initializer_list<QWidget*>{pannello, chip, glifo, freccia, titolo, descrizione}) {
        // Counted from 1; CardEnter subtracts it again, so tag 3 means index 2.
        platform::ImpostaTag(elemento, i + 1);
        elemento->setCursor(Qt::PointingHandCursor);
        platform::EventiMouse& eventi = platform::Eventi(elemento);
        eventi.OnClick = [this, clic](QWidget*) { (this->*clic)(); };
        eventi.OnMouseEnter = [this](QWidget* mittente) { CardEnter(mittente); };
    }
    // On the panel alone: Qt sends no leave event when the pointer moves from a widget onto its
    // child, so crossing the title does not drop the highlight.
    platform::Eventi(pannello).OnMouseLeave = [this](QWidget*) { CardLeave(); };
    pannello->show();

    // Stored last, at the card's own index; until then the text and hover methods find null and
    // skip the card.
    SchedeAccesso[static_cast<size_t>(i)] = pannello;
    BordiSchede[static_cast<size_t>(i)] = bordo;
    TitoliSchede[static_cast<size_t>(i)] = titolo;
    DescrizioniSchede[static_cast<size_t>(i)] = descrizione;
}

// Repaints all the cards, not just the one entered, so a highlight left on another card is removed
// in the same pass.
void TFaccesso::CardEnter(QWidget* mittente) {
    if (mittente == nullptr) return;
    const int n = platform::Tag(mittente) - 1;
    for (int k = 0; k < static_cast<int>(SchedeAccesso.size()); ++k) {
        platform::Pannello* scheda = SchedeAccesso[static_cast<size_t>(k)];
        platform::Forma* bordo = BordiSchede[static_cast<size_t>(k)];
        if (scheda == nullptr || bordo == nullptr) continue;
        const bool evidenziata = k == n;
        scheda->ImpostaColore(evidenziata ? kSchedaEvidenziata : QColor(Qt::white));
        bordo->ImpostaColori(evidenziata ? kSchedaEvidenziata : QColor(Qt::white),
                             evidenziata ? kBordoEvidenziato : TemaBordo);
    }
}

// Needs no sender: every card returns to its plain colours.
void TFaccesso::CardLeave() {
    for (size_t k = 0; k < SchedeAccesso.size(); ++k) {
        if (SchedeAccesso[k] == nullptr || BordiSchede[k] == nullptr) continue;
        SchedeAccesso[k]->ImpostaColore(Qt::white);
        BordiSchede[k]->ImpostaColori(Qt::white, TemaBordo);
    }
}

void TFaccesso::ApplicazioneFileRicevuti(const std::vector<std::string>& nomi) {
    const auto accettato = PrimoMidiAccettato(nomi);
    // A drop without a usable file leaves a path that is still waiting untouched.
    if (!accettato) return;
    // Replaces a path not yet opened: the latest file wins.
    PercorsoMidiRicevuto = *accettato;
    if (LauncherMostrato) platform::AccodaChiamata(this, [this] { ApriMidiRicevuto(); });
}

void TFaccesso::ApriMidiRicevuto() {
    // An empty path is normal here: after two quick drops the first queued call opens the second
    // file and the other call finds nothing left. Without a Brevinto window the path is kept.
    if (PercorsoMidiRicevuto.empty() || FBrevinto == nullptr) return;
    bt_brevintoClick();
    if (platform::CampoFile* campo = FBrevinto->f_midikar) {
        campo->ImpostaFileName(PercorsoMidiRicevuto);
        // Called after the name is set, so the handler sees the new file; a field without a
        // handler is skipped.
        if (campo->OnChange) campo->OnChange(campo);
    }
    // Without this the next show of the launcher would open the same file again.
    PercorsoMidiRicevuto.clear();
}

// PosizioneCentro returns the corner through left and top; dx and dy differ among the tools, so
// that windows opened together do not all share one spot.
void TFaccesso::PosizionaModuloCentro(QWidget* finestra, int dx, int dy) {
    if (finestra == nullptr) return;
    const QRect schermo = SchermoPrimario();
    int32_t left = 0;
    int32_t top = 0;
    PosizioneCentro(schermo.width(), schermo.height(), finestra->width(), finestra->height(), dx, dy, left, top);
    finestra->move(left, top);
}

// The three permanent windows are placed again at every click, while the two AI windows are placed
// only when created.
void TFaccesso::bt_brevintoClick() {
    if (FBrevinto == nullptr) return;
    PosizionaModuloCentro(FBrevinto, 24, 32);
    MostraInPrimoPiano(FBrevinto);
}

void TFaccesso::bt_dalventotxtClick() {
    if (FDalventolyr == nullptr) return;
    PosizionaModuloCentro(FDalventolyr, -24, 32);
    MostraInPrimoPiano(FDalventolyr);
}

void TFaccesso::bt_creamp4Click() {
    if (FVelisto == nullptr) return;
    PosizionaModuloCentro(FVelisto, 0, 44);
    MostraInPrimoPiano(FVelisto);
}

void TFaccesso::bt_audioMidiClick() {
    if (FTrasformaAudioMidi == nullptr) {
        // No parent, so the launcher's destruction does not free it: it must be closed, and its
        // close handler arranges the deletion.
        FTrasformaAudioMidi = new TFormTrasformaAudioMidi(nullptr);
        FTrasformaAudioMidi->OnClose = [this](QWidget* mittente) { TrasformaAudioMidiChiuso(mittente); };
        PosizionaModuloCentro(FTrasformaAudioMidi, 0, 28);
    }
    MostraInPrimoPiano(FTrasformaAudioMidi);
}

void TFaccesso::bt_inventaAudioClick() {
    if (FInventaAudio == nullptr) {
        // Asked before anything is created: after a refusal the pointer stays null and the next
        // click asks again.
        if (!ChiediLicenzeInventa()) return;
        FInventaAudio = new TFormInventaAudio(nullptr);
        FInventaAudio->OnClose = [this](QWidget* mittente) { InventaAudioChiuso(mittente); };
        PosizionaModuloCentro(FInventaAudio, 0, 28);
        // The queued call keeps this very window, since the global may have been cleared or
        // replaced by the time it runs.
        TFormInventaAudio* finestra = FInventaAudio;
        platform::AccodaChiamata(finestra, [finestra] { finestra->ControllaPesiAvvio(0); });
    }
    MostraInPrimoPiano(FInventaAudio);
}

void TFaccesso::TrasformaAudioMidiChiuso(QWidget* mittente) {
    // Qt deletes a widget with this attribute once its close is accepted, so the handler must not
    // delete it itself.
    mittente->setAttribute(Qt::WA_DeleteOnClose);
    // Cleared so that the next click builds a new window instead of raising one about to be
    // deleted.
    if (FTrasformaAudioMidi == mittente) FTrasformaAudioMidi = nullptr;
}

void TFaccesso::InventaAudioChiuso(QWidget* mittente) {
    // Same steps as for the transcription window: mark for deletion, then forget the pointer.
    mittente->setAttribute(Qt::WA_DeleteOnClose);
    if (FInventaAudio == mittente) FInventaAudio = nullptr;
}

void TFaccesso::AiutoFormClick() { ApriHelp("accesso.html", ""); }

void TFaccesso::FontiAIClick() {
    // Author and source address come from the distribution's data at each opening; any language
    // other than English gets the Italian text.
    const TDistribuzione d = LeggiDistribuzione();
    const std::string testo =
        GetLanguage() == langEN
            ? "Audio-to-MIDI conversion uses the outside tool Notarel, version 2.0.0, by " + d.AutoreNotarel +
                  ". Its runtime is separate and its model weights are downloaded on first use. Code and weights "
                  "are released under the Apache-2.0 licence; the LICENSE and NOTICE files must accompany the "
                  "distribution.\r\n\r\nThe upstream model cards and README flag non-commercial terms for some "
                  "datasets of the Grouper and drum models: review them before redistributing the weights. The "
                  "Grouper can be left out if needed.\r\n\r\nSource: " + d.SorgenteNotarel
            : "La conversione audio/MIDI usa lo strumento esterno Notarel, versione 2.0.0, di " + d.AutoreNotarel +
                  ". Il suo runtime è separato e i pesi del modello vengono scaricati al primo utilizzo. Codice e "
                  "pesi sono distribuiti con licenza Apache-2.0; i file LICENSE e NOTICE devono accompagnare la "
                  "distribuzione.\r\n\r\nLe schede dei modelli e il README originali segnalano condizioni non "
                  "commerciali per alcuni dataset dei modelli Grouper e batteria: vanno verificate prima di "
                  "ridistribuire i pesi. Se necessario il Grouper può essere escluso.\r\n\r\nSorgente: " +
                  d.SorgenteNotarel;
    platform::MostraMessaggio(testo);
}

// Asked by the user, so the check also reports a failure or that the program is up to date.
void TFaccesso::LinkAggiornamentiClick() { ControllaAggiornamenti(OttieniVersioneApp(), true); }

// An empty list of running operations allows the close; otherwise the list is shown and the answer
// is no.
bool TFaccesso::ChiusuraControllata() {
    const std::string elenco = ElencoOperazioniInCorso();
    if (elenco.empty()) return true;
    MostraOperazioniInCorso(elenco);
    return false;
}

void TFaccesso::FormClose() {
    for (QWidget* finestra : std::initializer_list<QWidget*>{FBrevinto, FDalventolyr, FVelisto}) {
        if (finestra != nullptr) finestra->close();
    }
    // Closing either AI window can set its pointer to null through its close handler, so each is
    // tested just before use.
    if (FTrasformaAudioMidi != nullptr) FTrasformaAudioMidi->close();
    if (FInventaAudio != nullptr) FInventaAudio->close();
    // Deletion emits destroyed, which main connects to quit; as closing the last window does not
    // end the program there, this is what ends the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
}

std::string TFaccesso::OttieniVersioneApp() const {
    const std::string versione = VersioneAppInEsecuzione();
    // Gives the window title and the update comparison a dotted version even when the running one
    // cannot be read.
    return versione.empty() ? "1.0.4.0" : versione;
}

void TFaccesso::showEvent(QShowEvent* evento) {
    QWidget::showEvent(evento);
    // Spontaneous shows come from the window system, such as a restore after minimising; skipping
    // them avoids a new update check and a move each time.
    if (!evento->spontaneous()) platform::GestisciErrori([this] { FormShow(); });
}

void TFaccesso::closeEvent(QCloseEvent* evento) {
    if (!ChiusuraControllata()) {
        // An ignored close event leaves the window open, and FormClose has not touched the other
        // windows yet.
        evento->ignore();
        return;
    }
    platform::GestisciErrori([this] { FormClose(); });
    evento->accept();
}

// Blocks until the menu is closed; the chosen action runs through its triggered signal.
void TFaccesso::contextMenuEvent(QContextMenuEvent* evento) { PopupAccesso->exec(evento->globalPos()); }

bool TFaccesso::event(QEvent* evento) {
    // The move is extra: the event still goes to QWidget, whose answer is returned.
    if (evento->type() == QEvent::WindowActivate) FormActivate();
    return QWidget::event(evento);
}
