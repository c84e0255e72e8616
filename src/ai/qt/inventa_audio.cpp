#include "ai/qt/inventa_audio.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ai/inventa_testi.h"
#include "ai/inventa_worker.h"
#include "ai/lavori_motore_ia.h"
#include "ai/nomi_inventa.h"
#include "ai/qt/controlli_inventa.h"
#include "lyrics/testo_base.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/file_trascinati.h"
#include "platform/testo_ascii.h"
#include "services/aiuto.h"
#include "services/sidecar.h"
#include "services/apri_indirizzo.h"
#include "services/distribuzione.h"
#include "services/lingua_avvio.h"
#include "services/operazioni_in_corso.h"

namespace fs = std::filesystem;

namespace {

struct TStile {
    const char* Italiano;
    const char* Inglese;
    const char* TagFile;
    const char* Prompt;
};

// Index 0 adds nothing to the prompt or to the file name.
const TStile kStili[] = {
    {"Nessuno (come l\xE2\x80\x99originale)", "None (like the original)", "", ""},
    {"Reggae", "Reggae", "reggae", "reggae"},
    {"Blues lento", "Slow blues", "blues", "slow blues"},
    {"Rock", "Rock", "rock", "rock"},
    {"Pop", "Pop", "pop", "pop"},
    {"Jazz", "Jazz", "jazz", "jazz"},
    {"Folk acustico", "Acoustic folk", "folk", "acoustic folk"},
    {"Country", "Country", "country", "country"},
    {"Bossa nova", "Bossa nova", "bossa", "bossa nova"},
    {"Valzer", "Waltz", "valzer", "waltz"},
};

const char* const kTagVariazione[] = {"leggera", "media", "alta", "libera"};

bool CartellaEsiste(const std::string& cartella) {
    std::error_code errore;
    return !cartella.empty() && fs::is_directory(cartella, errore);
}

QLabel* Etichetta(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza,
                  const QColor& colore, bool grassetto = false) {
    auto* etichetta = CreaControllo<QLabel>(genitore, nome, x, y, larghezza, altezza);
    ColoreTestoInventa(etichetta, colore);
    if (grassetto) {
        QFont font = etichetta->font();
        font.setBold(true);
        etichetta->setFont(font);
    }
    return etichetta;
}

void Sottolineata(QLabel* etichetta) {
    QFont font = etichetta->font();
    font.setUnderline(true);
    etichetta->setFont(font);
    etichetta->setCursor(Qt::PointingHandCursor);
}

void AltezzaFont(QWidget* controllo, int pixel) {
    QFont font = controllo->font();
    font.setPixelSize(Sc(pixel));
    controllo->setFont(font);
}

QGroupBox* Gruppo(QWidget* genitore, const char* nome, int x, int y, int larghezza, int altezza) {
    auto* gruppo = CreaControllo<QGroupBox>(genitore, nome, x, y, larghezza, altezza);
    TemaGruppo(gruppo);
    return gruppo;
}

// Refills a drop-down list keeping its index (a negative one becomes 0).
void Riempi(QComboBox* lista, const QStringList& voci) {
    const int indice = std::max(0, lista->currentIndex());
    lista->clear();
    lista->addItems(voci);
    lista->setCurrentIndex(std::min(indice, static_cast<int>(voci.size()) - 1));
}

// The file's last change in 2-second steps, as the versions list orders them.
int64_t PassoModifica(const std::string& percorso) {
    struct stat info {};
    if (stat(percorso.c_str(), &info) != 0) return 0;
    return static_cast<int64_t>(info.st_mtime) / 2;
}

}  // namespace

TFormInventaAudio::TFormInventaAudio(QWidget* proprietario) : QWidget(proprietario) {
    setObjectName(QStringLiteral("FormInventaAudio"));
    platform::ApriNelloSchermo(this);
    RegistraFinestraOperazioni(foInventaAudio, [this] { return OperazioneInCorso(); });
    Costruisci();
    platform::AccettaFileTrascinati(this, [this](const std::vector<std::string>& file) { TrascinaFile(file); });
    FTimerRisorse = new QTimer(this);
    FTimerRisorse->setObjectName(QStringLiteral("FTimerRisorse"));
    FTimerRisorse->setInterval(2000);
    connect(FTimerRisorse, &QTimer::timeout, this, platform::Protetto([this] { AggiornaRisorse(); }));
    FTimerRisorse->start();
    const TDistribuzione distribuzione = LeggiDistribuzione();
    FLinkStability->setToolTip(Q(distribuzione.LicenzaStability));
    FLinkGemma->setToolTip(Q(distribuzione.TerminiGemma));
    FLinkGemmaUso->setToolTip(Q(distribuzione.UsoGemma));
    for (QLabel* link : {FLinkStability, FLinkGemma, FLinkGemmaUso})
        platform::Eventi(link).OnClick = [this](QWidget* mittente) { ApriLinkLicenza(mittente); };
    ApplicaStile();
    AggiornaLingua();
    AggiornaVariazione();
    AggiornaPulsanti();
}

TFormInventaAudio::~TFormInventaAudio() {
    // Only at the program's end can a worker still run here (the window refuses to close while
    // busy); the synchronised calls are closed by then, so waiting for it cannot block.
    FWorkerPesi.reset();
    FWorkerMotore.reset();
    FWorker.reset();
    FermaAscolto();
    TogliFinestraOperazioni(foInventaAudio);
}

void TFormInventaAudio::Costruisci() {
    setFixedSize(Sc(1000), Sc(656));
    setFont(QFont(QStringLiteral("Arial")));
    Pannello = CreaControllo<QWidget>(this, "Pannello", 0, 0, 1000, 656);
    QWidget* p = Pannello;
    LblTitolo = Etichetta(p, "LblTitolo", 24, 16, 760, 32, TemaTxt, true);
    AltezzaFont(LblTitolo, 22);
    LblBadgeIA = Etichetta(p, "LblBadgeIA", 640, 24, 336, 22, TemaAcc, true);
    LblBadgeIA->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLinkGuida = Etichetta(p, "FLinkGuida", 640, 24 + 26, 336, 20, TemaAcc);
    FLinkGuida->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Sottolineata(FLinkGuida);
    platform::Eventi(FLinkGuida).OnClick = [this](QWidget*) { ApriGuida(); };
    LblSottotitolo = Etichetta(p, "LblSottotitolo", 24, 51, 950, 24, TemaMut);

    GruppoIngresso = Gruppo(p, "GruppoIngresso", 24, 82, 640, 168);
    LblAudio = Etichetta(GruppoIngresso, "LblAudio", 16, 14, 500, 20, TemaTxt);
    FAudioPath = CreaControllo<QLineEdit>(GruppoIngresso, "FAudioPath", 16, 36, 480, 30);
    FAudioPath->setReadOnly(true);
    FBtnScegli = CreaPulsanteInventa(GruppoIngresso, "FBtnScegli", 512, 36, 96, 30);
    LblUscita = Etichetta(GruppoIngresso, "LblUscita", 16, 78, 500, 20, TemaTxt);
    FOutputPath = CreaControllo<QLineEdit>(GruppoIngresso, "FOutputPath", 16, 100, 362, 30);
    FOutputPath->setReadOnly(true);
    FBtnUscita = CreaPulsanteInventa(GruppoIngresso, "FBtnUscita", 386, 100, 96, 30);
    FApriCartella = CreaPulsanteInventa(GruppoIngresso, "FApriCartella", 490, 100, 112, 30);

    GruppoVariazione = Gruppo(p, "GruppoVariazione", 24, 260, 640, 190);
    FVariazione = CreaControllo<QSlider>(GruppoVariazione, "FVariazione", 16, 14, 608, 40);
    FVariazione->setOrientation(Qt::Horizontal);
    FVariazione->setRange(0, 3);
    FVariazione->setPageStep(1);
    FVariazione->setValue(1);
    FLblScattoLeggera = Etichetta(GruppoVariazione, "FLblScattoLeggera", 16, 56, 150, 20, TemaMut);
    FLblScattoMedia = Etichetta(GruppoVariazione, "FLblScattoMedia", 158, 56, 120, 20, TemaMut);
    FLblScattoMedia->setAlignment(Qt::AlignCenter);
    FLblScattoAlta = Etichetta(GruppoVariazione, "FLblScattoAlta", 360, 56, 120, 20, TemaMut);
    FLblScattoAlta->setAlignment(Qt::AlignCenter);
    FLblScattoLibera = Etichetta(GruppoVariazione, "FLblScattoLibera", 474, 56, 150, 20, TemaMut);
    FLblScattoLibera->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    FLblNomeVariazione = Etichetta(GruppoVariazione, "FLblNomeVariazione", 16, 90, 608, 22, TemaTxt, true);
    FLblDescrVariazione = Etichetta(GruppoVariazione, "FLblDescrVariazione", 16, 114, 608, 40, TemaMut);
    FLblDescrVariazione->setWordWrap(true);
    FLblAvvisoLibera = Etichetta(GruppoVariazione, "FLblAvvisoLibera", 16, 150, 608, 36, QColor(176, 58, 46), true);
    FLblAvvisoLibera->setWordWrap(true);
    FLblAvvisoLibera->hide();
    connect(FVariazione, &QSlider::valueChanged, this, platform::Protetto([this] { AggiornaVariazione(); }));

    GruppoStile = Gruppo(p, "GruppoStile", 24, 456, 640, 142);
    FStileScelta = CreaControllo<QComboBox>(GruppoStile, "FStileScelta", 16, 14, 220, 30);
    FStile = CreaControllo<QLineEdit>(GruppoStile, "FStile", 248, 14, 376, 30);
    FLblAiutoStile = Etichetta(GruppoStile, "FLblAiutoStile", 16, 46, 608, 30, TemaMut);
    FLblAiutoStile->setWordWrap(true);
    AltezzaFont(FLblAiutoStile, 11);
    FTrascriviTesto = CreaControllo<QCheckBox>(GruppoStile, "FTrascriviTesto", 16, 82, 300, 24);
    FTrascriviTesto->setChecked(true);
    connect(FTrascriviTesto, &QCheckBox::clicked, this, platform::Protetto([this] { AggiornaPulsanti(); }));
    FLinguaTesto = CreaControllo<QComboBox>(GruppoStile, "FLinguaTesto", 330, 80, 220, 28);

    GruppoStato = Gruppo(p, "GruppoStato", 680, 82, 296, 300);
    FAvanzamento = CreaControllo<QProgressBar>(GruppoStato, "FAvanzamento", 16, 14, 264, 18);
    FAvanzamento->setRange(0, 100);
    FAvanzamento->setValue(0);
    FStatus = Etichetta(GruppoStato, "FStatus", 16, 44, 264, 120, TemaMut);
    FStatus->setWordWrap(true);
    FStatus->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    AltezzaFont(FStatus, 11);
    FStatus->setText(QStringLiteral("-"));
    FTempoResiduo = Etichetta(GruppoStato, "FTempoResiduo", 16, 168, 264, 80, QColor(0, 128, 0), true);
    FTempoResiduo->setWordWrap(true);
    FRisorse = Etichetta(GruppoStato, "FRisorse", 16, 252, 264, 22, QColor(230, 120, 20), true);

    FLinkLicenze = Etichetta(p, "FLinkLicenze", 680, 396, 296, 20, TemaTxt, true);
    FLinkStability = Etichetta(p, "FLinkStability", 680, 420, 296, 20, TemaAcc);
    FLinkGemma = Etichetta(p, "FLinkGemma", 680, 442, 296, 20, TemaAcc);
    FLinkGemmaUso = Etichetta(p, "FLinkGemmaUso", 680, 464, 296, 20, TemaAcc);
    for (QLabel* link : {FLinkStability, FLinkGemma, FLinkGemmaUso}) Sottolineata(link);
    FLinkStability->setText(QStringLiteral("Stability AI Community License"));
    FLinkGemma->setText(QStringLiteral("Gemma Terms of Use"));
    FLinkGemmaUso->setText(QStringLiteral("Gemma Prohibited Use Policy"));
    FLinkPesi = Etichetta(p, "FLinkPesi", 680, 464 + 22, 296, 20, TemaAcc);
    FLinkPesi->setFont(FLinkGemmaUso->font());
    platform::Eventi(FLinkPesi).OnClick = [this](QWidget*) { ScaricaRiparaPesi(); };

    FBtnPlay = CreaPulsanteInventa(p, "FBtnPlay", 680, 510, 92, 30);
    FBtnPausa = CreaPulsanteInventa(p, "FBtnPausa", 778, 510, 92, 30);
    FBtnStop = CreaPulsanteInventa(p, "FBtnStop", 876, 510, 92, 30);
    FAnteprima = CreaControllo<QCheckBox>(p, "FAnteprima", 680, 544, 296, 24);
    FModelloUsato = Etichetta(p, "FModelloUsato", 680, 572, 296, 28, TemaTxt, true);
    FModelloUsato->setWordWrap(true);
    FVarianti = CreaControllo<QComboBox>(p, "FVarianti", 680, 572, 296, 28);
    FVarianti->hide();
    connect(FVarianti, &QComboBox::activated, this, platform::Protetto([this] { CambiaVariante(); }));

    FGenera = CreaPulsanteInventa(p, "FGenera", 24, 602, 150, 38);
    FBtnBase = CreaPulsanteInventa(p, "FBtnBase", 186, 602, 170, 38);
    FApriVelisto = CreaPulsanteInventa(p, "FApriVelisto", 368, 602, 120, 38);
    FApriDalvento = CreaPulsanteInventa(p, "FApriDalvento", 500, 602, 140, 38);
    FBtnTesti = CreaPulsanteInventa(p, "FBtnTesti", 652, 602, 210, 38);
    FBtnAnnulla = CreaPulsanteInventa(p, "FBtnAnnulla", 368, 602, 110, 38);
    FBtnAnnulla->hide();
    FBtnChiudi = CreaPulsanteInventa(p, "FBtnChiudi", 880, 602, 96, 38);

    const std::pair<platform::Pannello*, void (TFormInventaAudio::*)()> clic[] = {
        {FBtnScegli, &TFormInventaAudio::ScegliAudio},      {FBtnUscita, &TFormInventaAudio::ScegliUscita},
        {FApriCartella, &TFormInventaAudio::ApriCartella},  {FGenera, &TFormInventaAudio::Genera},
        {FBtnBase, &TFormInventaAudio::SoloBase},           {FBtnAnnulla, &TFormInventaAudio::Annulla},
        {FBtnChiudi, &TFormInventaAudio::ChiudiForm},       {FBtnTesti, &TFormInventaAudio::ApriTesti},
        {FApriDalvento, &TFormInventaAudio::ApriInDalvento}, {FApriVelisto, &TFormInventaAudio::ApriVelisto},
        {FBtnPlay, &TFormInventaAudio::AvviaAscolto},       {FBtnPausa, &TFormInventaAudio::PausaAscolto},
        {FBtnStop, &TFormInventaAudio::FermaAscolto},
    };
    for (const auto& [pulsante, gestore] : clic)
        platform::Eventi(pulsante).OnClick = [this, gestore = gestore](QWidget*) {
            platform::GestisciErrori([this, gestore] { (this->*gestore)(); });
        };
}

void TFormInventaAudio::ApplicaStile() {
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, TemaBg);
    setPalette(sfondo);
    setAutoFillBackground(true);
    Pannello->setPalette(sfondo);
    Pannello->setAutoFillBackground(true);
    for (platform::Pannello* scelta : {FBtnScegli, FBtnUscita}) TemaStilePulsante(scelta, TemaChip, TemaAcc, -13);
    for (platform::Pannello* secondario : {FBtnAnnulla, FBtnChiudi}) TemaStilePulsante(secondario, TemaSec, TemaTxt, -13);
}

void TFormInventaAudio::AggiornaLingua() {
    setWindowTitle(QL("Inventa da audio IA", "Invent from audio AI"));
    LblTitolo->setText(windowTitle());
    LblBadgeIA->setText(QStringLiteral("Powered by Stability AI (Stable Audio 3)"));
    LblSottotitolo->setText(QL("Ricava da un brano una base senza voce e variane l\xE2\x80\x99" "arrangiamento.",
                               "Get a backing track without vocals from a song and vary its arrangement."));
    GruppoIngresso->setTitle(QL("Ingresso e uscita", "Input and output"));
    LblAudio->setText(QL("File audio \xE2\x80\x94 scegli o trascina qui", "Audio file \xE2\x80\x94 choose or drop here"));
    LblUscita->setText(QL("File audio di destinazione", "Destination audio file"));
    FBtnScegli->ImpostaCaption(QL("Scegli...", "Choose..."));
    FBtnUscita->ImpostaCaption(QL("Scegli...", "Choose..."));
    FApriCartella->ImpostaCaption(QL("Apri cartella", "Open folder"));
    FAnteprima->setText(QL("Anteprima (solo 120 secondi)", "Preview (120 seconds only)"));
    FTrascriviTesto->setText(QL("Trascrivi anche il testo", "Also transcribe the lyrics"));
    Riempi(FLinguaTesto, {QL("Lingua: automatica", "Language: automatic"), QL("Italiano", "Italian"),
                          QL("Inglese", "English"), QL("Spagnolo", "Spanish"), QL("Francese", "French")});
    FBtnPlay->ImpostaCaption(QStringLiteral("Play"));
    FBtnPausa->ImpostaCaption(QL("Pausa", "Pause"));
    FBtnStop->ImpostaCaption(QStringLiteral("Stop"));
    FBtnTesti->ImpostaCaption(QL("Trascrivi il testo...", "Transcribe lyrics..."));
    GruppoVariazione->setTitle(QL("Variazione dell\xE2\x80\x99" "arrangiamento", "Arrangement variation"));
    FLblScattoLeggera->setText(QL("Leggera", "Light"));
    FLblScattoMedia->setText(QL("Media", "Medium"));
    FLblScattoAlta->setText(QL("Alta", "High"));
    FLblScattoLibera->setText(QL("Libera", "Free"));
    GruppoStile->setTitle(QL("Suggerimento di stile (facoltativo)", "Style hint (optional)"));
    FLblAiutoStile->setText(
        QL("Scegli uno stile dall\xE2\x80\x99" "elenco e, se vuoi, affinalo con poche parole (es. \"chitarra "
           "acustica\"). Lo stile pesa di pi\xC3\xB9 con variazione Alta o Libera; \xC3\xA8 un suggerimento, non "
           "sceglie gli strumenti con precisione.",
           "Pick a style from the list and, if you like, refine it with a few words (e.g. \"acoustic guitar\"). "
           "Style weighs more with High or Free variation; it is a hint and does not pick instruments precisely."));
    QStringList stili;
    for (const TStile& stile : kStili) stili << QL(stile.Italiano, stile.Inglese);
    Riempi(FStileScelta, stili);
    GruppoStato->setTitle(QL("Avanzamento", "Progress"));
    FTempoResiduo->setText(
        QL("Senza scheda video i tempi sono lunghi: circa 4 minuti per minuto di brano con il modello completo, "
           "meno con quello leggero.",
           "Without a graphics card it is slow: about 4 minutes per minute of song with the full model, less with "
           "the light one."));
    FLinkLicenze->setText(QL("Licenze dei modelli IA", "AI model licenses"));
    FLinkPesi->setText(QL("Scarica / ripara modelli IA", "Download / repair AI models"));
    FGenera->ImpostaCaption(QL("Genera", "Generate"));
    FBtnBase->ImpostaCaption(QL("Solo base senza voce", "Vocal-free backing only"));
    FApriDalvento->ImpostaCaption(QL("Apri in Dalvento", "Open in Dalvento"));
    FApriVelisto->ImpostaCaption(QStringLiteral("Velisto"));
    FApriVelisto->setToolTip(QL("Apre Velisto con la base nuova e il testo con i tempi salvato",
                                "Opens Velisto with the new backing track and the saved timed lyrics"));
    FLinkGuida->setText(QL("Guida (F1)", "Help (F1)"));
    FBtnAnnulla->ImpostaCaption(QL("Annulla", "Cancel"));
    FBtnChiudi->ImpostaCaption(QL("Chiudi", "Close"));
    if (FStatus->text() == QStringLiteral("-"))
        Stato("Scegli un file audio e il livello di variazione.", "Choose an audio file and the variation level.");
}

void TFormInventaAudio::Stato(const char* italiano, const char* inglese) { FStatus->setText(QL(italiano, inglese)); }

void TFormInventaAudio::AggiornaPulsanti() {
    const bool pronto = !FOccupato && !FRisultatoAnteprima && !FAudioCorrente.empty() &&
                        platform::FileEsiste(FUltimoRisultato) && platform::FileEsiste(TestiPercorsoLrc(FAudioCorrente));
    ImpostaPulsanteInventa(FGenera, !FOccupato, true);
    ImpostaPulsanteInventa(FBtnBase, !FOccupato, false);
    for (platform::Pannello* consegna : {FApriDalvento, FApriVelisto}) {
        ImpostaPulsanteInventa(consegna, pronto, false);
        consegna->setVisible(!FOccupato);
    }
    FVarianti->setEnabled(!FOccupato);
    ImpostaPulsanteInventa(FApriCartella, CartellaEsiste(CartellaConBarra(Rifilato(FOutputPath->text().toStdString()))),
                           false);
    FBtnAnnulla->setVisible(FOccupato);
    FAnteprima->setEnabled(!FOccupato);
    FTrascriviTesto->setEnabled(!FOccupato);
    FLinguaTesto->setEnabled(!FOccupato && FTrascriviTesto->isChecked());
    const platform::StatoLettore ascolto = FAscolto.Stato();
    ImpostaPulsanteInventa(FBtnPlay,
                           ascolto != platform::StatoLettore::InRiproduzione && platform::FileEsiste(FUltimoRisultato),
                           false);
    ImpostaPulsanteInventa(FBtnPausa, ascolto == platform::StatoLettore::InRiproduzione, false);
    ImpostaPulsanteInventa(FBtnStop, ascolto != platform::StatoLettore::Fermo, false);
    ImpostaPulsanteInventa(FBtnTesti, !FOccupato, false);
}

void TFormInventaAudio::AggiornaVariazione() {
    struct TLivello {
        const char *Nome, *Name, *Descrizione, *Description;
    };
    static const TLivello kLivelli[] = {
        {"Leggera", "Light", "Quasi l\xE2\x80\x99originale: cambia soltanto qualche timbro. Melodia e armonia restano.",
         "Almost the original: only a few timbres change. Melody and harmony stay."},
        {"Media (consigliata)", "Medium (recommended)",
         "Buon compromesso: alcuni strumenti cambiano, melodia e armonia restano riconoscibili.",
         "Good compromise: some instruments change, melody and harmony stay recognizable."},
        {"Alta", "High", "Arrangiamento molto variato. La melodia di norma resta presente.",
         "Heavily varied arrangement. The melody usually stays present."},
        {"Libera", "Free", "Un nuovo stile sullo stesso tempo e ritmo del brano.",
         "A new style on the same tempo and rhythm as the song."},
    };
    const int posizione = FVariazione->value();
    const TLivello& livello = kLivelli[posizione >= 0 && posizione <= 2 ? posizione : 3];
    FLblNomeVariazione->setText(QL(livello.Nome, livello.Name));
    FLblDescrVariazione->setText(QL(livello.Descrizione, livello.Description));
    FLblAvvisoLibera->setVisible(posizione == 3);
    if (posizione == 3)
        FLblAvvisoLibera->setText(
            QL("Attenzione: con questo livello la melodia dell\xE2\x80\x99originale pu\xC3\xB2 non essere riconoscibile.",
               "Warning: at this level the melody of the original may not be recognizable."));
}

double TFormInventaAudio::ValoreVariazione() const {
    static const double kValori[] = {0.2, 0.35, 0.45};
    const int posizione = FVariazione->value();
    return posizione >= 0 && posizione <= 2 ? kValori[posizione] : 0.6;
}

std::string TFormInventaAudio::TagStile() const {
    const int indice = FStileScelta->currentIndex();
    return indice >= 1 && indice <= 9 ? kStili[indice].TagFile : "";
}

std::string TFormInventaAudio::TagVariazione() const { return kTagVariazione[std::clamp(FVariazione->value(), 0, 3)]; }

std::string TFormInventaAudio::PromptStile() const {
    const int indice = FStileScelta->currentIndex();
    std::string prompt = indice >= 1 && indice <= 9 ? kStili[indice].Prompt : "";
    const std::string parole = Rifilato(FStile->text().toStdString());
    if (!parole.empty()) {
        if (!prompt.empty()) prompt += ", ";
        prompt += parole;
    }
    return prompt;
}

void TFormInventaAudio::ScegliAudio() {
    if (FOccupato) return;
    const std::optional<std::string> scelto = platform::DialoghiAttivi().ApriFile(
        TestoLingua("Scegli un file audio", "Choose an audio file"), "",
        {{TestoLingua("File audio", "Audio files"), {"mp3", "wav", "flac", "m4a", "aac", "ogg", "opus"}},
         {TestoLingua("Tutti i file", "All files"), {"*"}}});
    if (scelto) ImpostaAudio(*scelto);
}

void TFormInventaAudio::TrascinaFile(const std::vector<std::string>& file) {
    if (FOccupato || file.empty()) return;
    ImpostaAudio(file.front());
}

void TFormInventaAudio::ImpostaAudio(const std::string& percorso) {
    FAudioPath->setText(Q(percorso));
    ProponiUscita();
    FStatus->clear();
    FModelloUsato->clear();
    RilevaRisultati();
    AggiornaPulsanti();
}

void TFormInventaAudio::ProponiUscita() {
    const std::string ingresso = Rifilato(FAudioPath->text().toStdString());
    if (ingresso.empty()) return;
    const std::string nome = BaseNomeMidi(ingresso);
    FUltimoNomeAuto = CartellaConBarra(ingresso) + nome + "_Files/" + nome + "_inventato.wav";
    FOutputPath->setText(Q(FUltimoNomeAuto));
}

void TFormInventaAudio::ScegliUscita() {
    if (FOccupato) return;
    const std::string attuale = Rifilato(FOutputPath->text().toStdString());
    const std::optional<std::string> scelto = platform::DialoghiAttivi().SalvaFile(
        TestoLingua("Salva il brano generato", "Save the generated track"), attuale.empty() ? "" : CartellaConBarra(attuale),
        attuale.empty() ? "" : NomeFileDi(attuale), {{"WAV", {"wav"}}});
    if (!scelto) return;
    std::string percorso = *scelto;
    if (NomeFileDi(percorso).find('.') == std::string::npos) percorso += ".wav";
    FOutputPath->setText(Q(percorso));
    RilevaRisultati();
    AggiornaPulsanti();
}

void TFormInventaAudio::ApriCartella() {
    const std::string cartella = CartellaConBarra(Rifilato(FOutputPath->text().toStdString()));
    if (CartellaEsiste(cartella)) ApriIndirizzo("file://" + CodificaUrlPercorso(cartella));
}

void TFormInventaAudio::RilevaRisultati() {
    FUltimoRisultato.clear();
    FAudioCorrente = Rifilato(FAudioPath->text().toStdString());
    FVarianti->hide();
    FRisultatoAnteprima = false;
    if (FAudioCorrente.empty()) return;
    const std::string destinazione = Rifilato(FOutputPath->text().toStdString());
    std::string candidato = destinazione;
    if (!platform::FileEsiste(candidato))
        candidato = NomeSenzaVoce(FAudioCorrente, destinazione);
    AggiornaVarianti(candidato);
    if (!FPercorsiVarianti.empty() && FVarianti->currentIndex() >= 0)
        candidato = FPercorsiVarianti[static_cast<size_t>(FVarianti->currentIndex())];
    if (!platform::FileEsiste(candidato)) return;
    FUltimoRisultato = candidato;
    if (platform::FileEsiste(TestiPercorsoLrc(FAudioCorrente))) {
        Stato("Trovati base e testo gi\xC3\xA0 creati: puoi usare Velisto o Apri in Dalvento.",
              "Existing backing track and lyrics found: you can use Velisto or Open in Dalvento.");
    } else if (platform::FileEsiste(TestiPercorsoJson(FAudioCorrente))) {
        Stato("Trovata la base e il testo estratto, ma non salvato: apri \"Trascrivi il testo...\" e premi Salva.",
              "Backing track and extracted lyrics found, but not saved: open \"Transcribe lyrics...\" and press "
              "Save.");
    }
}

void TFormInventaAudio::AggiornaVarianti(const std::string& selezionato) {
    FPercorsiVarianti.clear();
    FVarianti->clear();
    FVarianti->hide();
    const std::string cartella = CartellaConBarra(Rifilato(FOutputPath->text().toStdString()));
    if (!CartellaEsiste(cartella)) return;
    struct TVoce {
        int64_t Passo;
        std::string Percorso, Minuscolo;
    };
    std::vector<TVoce> voci;
    std::error_code errore;
    for (const fs::directory_entry& voce : fs::directory_iterator(cartella, errore)) {
        const std::string nome = voce.path().filename().string();
        if (voce.is_directory(errore) || nome.size() < 14 || !nome.ends_with("_inventato.wav")) continue;
        const std::string percorso = cartella + nome;
        voci.push_back({PassoModifica(percorso), percorso, MinuscoleAscii(percorso)});
    }
    std::sort(voci.begin(), voci.end(), [](const TVoce& a, const TVoce& b) {
        return a.Passo != b.Passo ? a.Passo > b.Passo : a.Minuscolo < b.Minuscolo;
    });
    int scelta = 0;
    for (const TVoce& voce : voci) {
        if (voce.Percorso.find("_anteprima") != std::string::npos) continue;
        if (UgualiSenzaMaiuscole(voce.Percorso, selezionato)) scelta = static_cast<int>(FPercorsiVarianti.size());
        FPercorsiVarianti.push_back(voce.Percorso);
        FVarianti->addItem(Q(BaseNomeMidi(voce.Percorso)));
    }
    if (FPercorsiVarianti.empty()) return;
    FVarianti->setCurrentIndex(scelta);
    FVarianti->setVisible(FPercorsiVarianti.size() >= 2);
    if (FVarianti->isVisibleTo(this)) FModelloUsato->clear();
}

void TFormInventaAudio::CambiaVariante() {
    const int indice = FVarianti->currentIndex();
    if (FOccupato || indice < 0 || indice >= static_cast<int>(FPercorsiVarianti.size())) return;
    FUltimoRisultato = FPercorsiVarianti[static_cast<size_t>(indice)];
    FRisultatoAnteprima = false;
    FermaAscolto();
    AggiornaPulsanti();
}

void TFormInventaAudio::NomeUscitaConStile() {
    const std::string candidato = NomeConStile(Rifilato(FOutputPath->text().toStdString()),
                                               Rifilato(FAudioPath->text().toStdString()), FUltimoNomeAuto, TagStile(),
                                               TagVariazione());
    if (candidato.empty()) return;
    FOutputPath->setText(Q(candidato));
    FUltimoNomeAuto = candidato;
}

std::string TFormInventaAudio::PercorsoFFplay() { return CercaFFplayInventa(); }

void TFormInventaAudio::AvviaAscolto() {
    if (FAscolto.Stato() == platform::StatoLettore::InPausa) {
        SospendiAscolto(false);
        AggiornaPulsanti();
        return;
    }
    if (FAscolto.Stato() == platform::StatoLettore::InRiproduzione || !platform::FileEsiste(FUltimoRisultato)) return;
    const std::string ffplay = PercorsoFFplay();
    if (ffplay.empty()) {
        Stato("ffplay non trovato: impossibile riprodurre l\xE2\x80\x99" "audio.", "ffplay not found: cannot play the audio.");
        return;
    }
    if (!FAscolto.Avvia(ffplay, {"-nodisp", "-autoexit", "-loglevel", "quiet", FUltimoRisultato})) {
        FStatus->setText(QL("Impossibile avviare la riproduzione.", "Unable to start playback.") + "\n" +
                         Q(FAscolto.Errore()));
        return;
    }
    AggiornaPulsanti();
}

void TFormInventaAudio::PausaAscolto() {
    if (FAscolto.Stato() != platform::StatoLettore::InRiproduzione) return;
    SospendiAscolto(true);
    AggiornaPulsanti();
}

void TFormInventaAudio::SospendiAscolto(bool pausa) {
    FAscolto.Pausa(pausa);
}

void TFormInventaAudio::FermaAscolto() {
    FAscolto.Ferma();
    AggiornaPulsanti();
}

void TFormInventaAudio::AggiornaRisorse() {
    if (FAscolto.FinitoDaSolo()) FermaAscolto();
    const double totale = SondaMemoria(true);
    if (totale < 0) {
        FRisorse->clear();
        return;
    }
    const std::string cpu = "CPU " + platform::FormatFloat("0", cpu_.CpuMac()) + "%";
    const double libera = SondaMemoria(false);
    if (libera < 0) {
        FRisorse->setText(Q(cpu));
        return;
    }
    FRisorse->setText(Q(cpu + "  |  RAM " + platform::FormatFloat("0.0", totale - libera) + " / " +
                        platform::FormatFloat("0.0", totale) + " GB"));
}

void TFormInventaAudio::ApriGuida() { ApriHelp("inventa_audio.html", ""); }

bool TFormInventaAudio::TastoGuida(int tasto) {
    if (tasto != Qt::Key_F1) return false;
    ApriGuida();
    return true;
}

void TFormInventaAudio::keyPressEvent(QKeyEvent* evento) {
    if (TastoGuida(evento->key())) {
        evento->accept();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void TFormInventaAudio::ApriLinkLicenza(QWidget* link) {
    ApriIndirizzo(link->toolTip().toStdString());
}

bool TFormInventaAudio::ChiusuraControllata() {
    if (FOccupato) {
        Stato("Attendi la fine della generazione prima di chiudere.", "Wait for generation to finish before closing.");
        return false;
    }
    FermaAscolto();
    return true;
}

void TFormInventaAudio::ChiudiForm() { close(); }

void TFormInventaAudio::closeEvent(QCloseEvent* evento) {
    if (!ChiusuraControllata()) {
        evento->ignore();
        return;
    }
    if (OnClose) OnClose(this);
    evento->accept();
}
