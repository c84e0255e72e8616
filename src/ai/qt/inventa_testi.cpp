#include "ai/qt/inventa_testi.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <cmath>
#include <filesystem>

#include "ai/qt/controlli_inventa.h"
#include "ai/testi_worker.h"
#include "lyrics/file_lrc.h"
#include "lyrics/testo_base.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/processo.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/sostituzione_sicura.h"
#include "platform/testo_ascii.h"
#include "services/lingua_avvio.h"

const char* const CodiciLinguaTesti[5] = {"auto", "it", "en", "es", "fr"};

std::string TempoRiga(double secondi) {
    const auto d = static_cast<int64_t>(std::nearbyint(std::max(0.0, secondi) * 10.0));
    const int64_t s = (d / 10) % 60;
    return std::to_string(d / 600) + ":" + (s < 10 ? "0" : "") + std::to_string(s) + "." + std::to_string(d % 10);
}

std::vector<std::string> ArgomentiAscoltaRiga(const TRigaTesto& riga, const std::string& audio) {
    const double durata = std::max(1.0, riga.Fine - riga.Inizio + 0.5);
    return {"-nodisp", "-autoexit", "-loglevel", "quiet", "-ss", platform::FormatFloat("0.00", riga.Inizio),
            "-t", platform::FormatFloat("0.00", durata), audio};
}

namespace {

// The paste dialog: the right lyrics, one line per sung line; nothing when it is cancelled.
std::optional<std::string> ChiediTestoGiusto(QWidget* editor) {
    QDialog dialogo(editor);
    dialogo.setObjectName(QStringLiteral("FormIncollaTesto"));
    platform::ApriNelloSchermo(&dialogo);
    dialogo.setWindowTitle(QL("Il tuo testo", "Your lyrics"));
    dialogo.setFixedSize(Sc(640), Sc(530));
    QPalette sfondo = dialogo.palette();
    sfondo.setColor(QPalette::Window, TemaBg);
    dialogo.setPalette(sfondo);
    dialogo.setAutoFillBackground(true);
    auto* spiegazione = CreaControllo<QLabel>(&dialogo, "LblSpiegazione", 16, 12, 608, 56);
    spiegazione->setWordWrap(true);
    spiegazione->setText(
        QL("Incolla qui il testo giusto della canzone, una riga per ogni riga cantata (le righe vuote e quelle tra "
           "[parentesi quadre] vengono ignorate). Le righe attuali saranno sostituite: i tempi vengono presi dalla "
           "trascrizione gi\xC3\xA0 fatta.",
           "Paste the correct lyrics here, one line for each sung line (empty lines and lines in [square brackets] "
           "are ignored). The current lines will be replaced: the timings are taken from the transcription already "
           "done."));
    auto* memo = CreaControllo<QPlainTextEdit>(&dialogo, "MemoTesto", 16, 76, 608, 380);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* abbina = CreaPulsanteInventa(&dialogo, "BtnAbbina", 16, 474, 260, 38);
    abbina->ImpostaCaption(QL("Abbina ai tempi", "Match to the timings"));
    ImpostaPulsanteInventa(abbina, true, true);
    auto* annulla = CreaPulsanteInventa(&dialogo, "BtnAnnulla", 528, 474, 96, 38);
    annulla->ImpostaCaption(QL("Annulla", "Cancel"));
    TemaStilePulsante(annulla, TemaSec, TemaTxt, -13);
    platform::Eventi(abbina).OnClick = [&dialogo](QWidget*) { dialogo.accept(); };
    platform::Eventi(annulla).OnClick = [&dialogo](QWidget*) { dialogo.reject(); };
    memo->setFocus();
    if (dialogo.exec() != QDialog::Accepted) return std::nullopt;
    return memo->toPlainText().toStdString();
}

}  // namespace

TFormInventaTesti::TFormInventaTesti(QWidget* proprietario, const std::string& audio, const std::string& python,
                                     const std::string& cartellaHelper, const std::string& cartellaDati,
                                     bool caricaEsistente)
    : QDialog(proprietario),
      FPercorsoPython(python),
      FCartellaHelper(cartellaHelper),
      FCartellaDati(cartellaDati),
      FPercorsoAudio(audio),
      FPercorsoVoce(TestiPercorsoVoce(audio)),
      FPercorsoJson(TestiPercorsoJson(audio)) {
    setObjectName(QStringLiteral("FormInventaTesti"));
    setFixedSize(Sc(780), Sc(600));
    setFont(QFont(QStringLiteral("Arial")));
    platform::ApriNelloSchermo(this);
    LblTitolo = EtichettaInventa(this, "LblTitolo", 24, 16, 732, 32, TemaTxt);
    QFont titolo = LblTitolo->font();
    titolo.setBold(true);
    titolo.setPixelSize(Sc(22));
    LblTitolo->setFont(titolo);
    LblAudio = EtichettaInventa(this, "LblAudio", 24, 54, 732, 20, TemaMut);
    LblLingua = EtichettaInventa(this, "LblLingua", 24, 86, 200, 20, TemaTxt);
    FLingua = CreaControllo<QComboBox>(this, "FLingua", 24, 108, 200, 28);
    FBtnTrascrivi = CreaPulsanteInventa(this, "FBtnTrascrivi", 240, 106, 200, 32);
    FBtnAnnullaT = CreaPulsanteInventa(this, "FBtnAnnullaT", 452, 106, 110, 32);
    FAvanzamento = CreaControllo<QProgressBar>(this, "FAvanzamento", 24, 150, 732, 18);
    FAvanzamento->setRange(0, 100);
    FAvanzamento->setValue(0);
    FStatus = EtichettaInventa(this, "FStatus", 24, 172, 732, 44, TemaTxt);
    FStatus->setWordWrap(true);
    QFont piccolo = FStatus->font();
    piccolo.setPixelSize(Sc(11));
    FStatus->setFont(piccolo);
    FStatus->setText(QStringLiteral("-"));
    FLista = CreaControllo<QListWidget>(this, "FLista", 24, 218, 732, 230);
    FModifica = CreaControllo<QLineEdit>(this, "FModifica", 24, 454, 732, 28);
    FBtnAscolta = CreaPulsanteInventa(this, "FBtnAscolta", 24, 496, 120, 36);
    FBtnUnisci = CreaPulsanteInventa(this, "FBtnUnisci", 152, 496, 120, 36);
    FBtnDividi = CreaPulsanteInventa(this, "FBtnDividi", 280, 496, 120, 36);
    FBtnElimina = CreaPulsanteInventa(this, "FBtnElimina", 408, 496, 120, 36);
    FBtnIncolla = CreaPulsanteInventa(this, "FBtnIncolla", 536, 496, 220, 36);
    FBtnSalva = CreaPulsanteInventa(this, "FBtnSalva", 24, 548, 180, 38);
    FBtnChiudi = CreaPulsanteInventa(this, "FBtnChiudi", 660, 548, 96, 38);

    const std::pair<platform::Pannello*, void (TFormInventaTesti::*)()> clic[] = {
        {FBtnTrascrivi, &TFormInventaTesti::Trascrivi}, {FBtnAnnullaT, &TFormInventaTesti::AnnullaLavoro},
        {FBtnAscolta, &TFormInventaTesti::AscoltaRiga}, {FBtnUnisci, &TFormInventaTesti::UnisciRiga},
        {FBtnDividi, &TFormInventaTesti::DividiRiga},   {FBtnElimina, &TFormInventaTesti::EliminaRiga},
        {FBtnIncolla, &TFormInventaTesti::IncollaTesto}, {FBtnSalva, &TFormInventaTesti::SalvaTesto},
    };
    for (const auto& [pulsante, gestore] : clic)
        platform::Eventi(pulsante).OnClick = [this, gestore = gestore](QWidget*) {
            platform::GestisciErrori([this, gestore] { (this->*gestore)(); });
        };
    platform::Eventi(FBtnChiudi).OnClick = [this](QWidget*) { close(); };
    connect(FLista, &QListWidget::currentRowChanged, this, platform::Protetto([this] { SelezioneCambiata(); }));
    connect(FModifica, &QLineEdit::textChanged, this, platform::Protetto([this] { ModificaCambiata(); }));

    ApplicaStile();
    AggiornaLingua();
    AggiornaPulsanti();
    if (caricaEsistente && platform::FileEsiste(FPercorsoJson)) {
        try {
            CaricaJson(FPercorsoJson);
            FNonSalvato = true;
            RiempiLista(0);
            RigheTrovate();
        } catch (const std::exception& errore) {
            Stato(QL("Risultato non leggibile.", "Unreadable result.") + "\n" + Q(errore.what()));
        }
    }
}

TFormInventaTesti::~TFormInventaTesti() {
    FWorker.reset();
    finito_.reset();
    FermaAscolto();
}

void TFormInventaTesti::ApplicaStile() {
    QPalette sfondo = palette();
    sfondo.setColor(QPalette::Window, TemaBg);
    setPalette(sfondo);
    setAutoFillBackground(true);
    TemaStilePulsante(FBtnAnnullaT, TemaSec, TemaTxt, -13);
    TemaStilePulsante(FBtnChiudi, TemaSec, TemaTxt, -13);
}

void TFormInventaTesti::AggiornaLingua() {
    setWindowTitle(QL("Trascrivi il testo", "Transcribe the lyrics"));
    LblTitolo->setText(windowTitle());
    LblAudio->setText(Q(NomeFileDi(FPercorsoAudio)));
    LblLingua->setText(QL("Lingua del canto", "Singing language"));
    const int indice = std::max(0, FLingua->currentIndex());
    FLingua->clear();
    FLingua->addItems({QL("Riconosci da solo", "Detect automatically"), QL("Italiano", "Italian"),
                       QL("Inglese", "English"), QL("Spagnolo", "Spanish"), QL("Francese", "French")});
    FLingua->setCurrentIndex(indice);
    FBtnTrascrivi->ImpostaCaption(QL("Avvia trascrizione", "Start transcription"));
    FBtnTrascrivi->setToolTip(
        QL("Riconosce le parole cantate nella voce del brano e le mostra riga per riga, da controllare e correggere. "
           "Se la voce non \xC3\xA8 ancora separata, la separa prima.",
           "Recognizes the sung words in the song's vocals and shows them line by line, to check and fix. If the "
           "vocals are not separated yet, it separates them first."));
    FBtnAnnullaT->ImpostaCaption(QL("Annulla", "Cancel"));
    FBtnAscolta->ImpostaCaption(QL("Ascolta riga", "Play line"));
    FBtnUnisci->ImpostaCaption(QL("Unisci col seguente", "Merge with next"));
    FBtnDividi->ImpostaCaption(QL("Dividi qui", "Split here"));
    FBtnElimina->ImpostaCaption(QL("Elimina riga", "Delete line"));
    FBtnIncolla->ImpostaCaption(QL("Incolla il tuo testo...", "Paste your lyrics..."));
    FBtnSalva->ImpostaCaption(QL("Salva testo", "Save lyrics"));
    FBtnChiudi->ImpostaCaption(QL("Chiudi", "Close"));
    if (FStatus->text() == QStringLiteral("-"))
        Stato(QL("Scegli la lingua e premi Trascrivi. La voce viene separata dal brano e poi trascritta.",
                 "Choose the language and press Transcribe. The vocals are separated from the song and then "
                 "transcribed."));
}

void TFormInventaTesti::Stato(const QString& testo) { FStatus->setText(testo); }

void TFormInventaTesti::RigheTrovate() {
    Stato(QString::number(FRighe.size()) +
          QL(" righe trovate. Controlla e correggi il testo, poi salva.", " lines found. Check and fix the text, then save."));
}

int TFormInventaTesti::RigaSelezionata() const {
    const int riga = FLista->currentRow();
    return riga >= 0 && riga < static_cast<int>(FRighe.size()) ? riga : -1;
}

std::string TFormInventaTesti::TestoRiga(int indice) const {
    const TRigaTesto& riga = FRighe[static_cast<size_t>(indice)];
    return TempoRiga(riga.Inizio) + "   " + riga.Testo;
}

void TFormInventaTesti::RiempiLista(int indice) {
    FAggiornando = true;
    FLista->setUpdatesEnabled(false);
    FLista->clear();
    for (int i = 0; i < static_cast<int>(FRighe.size()); ++i) FLista->addItem(Q(TestoRiga(i)));
    FLista->setUpdatesEnabled(true);
    indice = std::min(indice, static_cast<int>(FRighe.size()) - 1);
    FLista->setCurrentRow(indice);
    FModifica->setText(indice >= 0 ? Q(FRighe[static_cast<size_t>(indice)].Testo) : QString());
    FAggiornando = false;
    AggiornaPulsanti();
}

void TFormInventaTesti::SelezioneCambiata() {
    if (FAggiornando) return;
    FAggiornando = true;
    const int riga = RigaSelezionata();
    FModifica->setText(riga >= 0 ? Q(FRighe[static_cast<size_t>(riga)].Testo) : QString());
    FAggiornando = false;
    AggiornaPulsanti();
}

void TFormInventaTesti::ModificaCambiata() {
    const int riga = RigaSelezionata();
    if (FAggiornando || riga < 0) return;
    FRighe[static_cast<size_t>(riga)].Testo = FModifica->text().toStdString();
    FNonSalvato = true;
    FAggiornando = true;
    FLista->item(riga)->setText(Q(TestoRiga(riga)));
    FLista->setCurrentRow(riga);
    FAggiornando = false;
}

void TFormInventaTesti::AggiornaPulsanti() {
    const int selezione = RigaSelezionata();
    const int n = static_cast<int>(FRighe.size());
    ImpostaPulsanteInventa(FBtnTrascrivi, !FOccupato, true);
    FBtnAnnullaT->setVisible(FOccupato);
    FLingua->setEnabled(!FOccupato);
    for (platform::Pannello* comando : {FBtnAscolta, FBtnDividi, FBtnElimina})
        ImpostaPulsanteInventa(comando, !FOccupato && selezione >= 0, false);
    ImpostaPulsanteInventa(FBtnUnisci, !FOccupato && selezione >= 0 && selezione < n - 1, false);
    ImpostaPulsanteInventa(FBtnIncolla, !FOccupato && platform::FileEsiste(FPercorsoJson), false);
    ImpostaPulsanteInventa(FBtnSalva, !FOccupato && n > 0, true);
    FModifica->setEnabled(!FOccupato && selezione >= 0);
}

void TFormInventaTesti::CaricaJson(const std::string& percorso) { CaricaRigheJson(percorso, FRighe); }

void TFormInventaTesti::Trascrivi() {
    if (FOccupato) return;
    if (FPercorsoPython.empty() || !platform::FileEsiste(FPercorsoPython)) {
        Stato(QL("Il motore IA non \xC3\xA8 ancora installato su questo computer.",
                 "The AI engine is not installed on this computer yet."));
        return;
    }
    if (!platform::FileEsiste(FCartellaHelper + "zor_trascrivi.py")) {
        Stato(QL("Mancano i file di supporto del motore IA (cartella tools/inventa).",
                 "The AI engine support files are missing (tools/inventa folder)."));
        return;
    }
    if (!FRighe.empty() && FNonSalvato &&
        platform::DialoghiAttivi().Messaggio(
            TestoLingua("Trascrivi", "Transcribe"),
            TestoLingua("Le righe attuali (con le tue correzioni) verranno sostituite. Continuare?",
                        "The current lines (with your edits) will be replaced. Continue?"),
            platform::TipoMessaggio::tmConferma, platform::PulsantiMessaggio::pmSiNo) != platform::RispostaMessaggio::rmSi)
        return;
    int lingua = FLingua->currentIndex();
    if (lingua < 0 || lingua > 4) lingua = 0;
    FermaAscolto();
    FOccupato = true;
    FAvanzamento->setValue(0);
    Stato(QL("Avvio...", "Starting..."));
    AggiornaPulsanti();
    TRicevitoreTesti ricevitore;
    ricevitore.ProgressoWorker = [this](int32_t percento, const std::string& fase) { ProgressoWorker(percento, fase); };
    ricevitore.FineWorker = [this](bool ok, bool annullato, const std::string& errore) {
        FineWorker(ok, annullato, errore);
    };
    std::string modelli = FCartellaDati;
    if (modelli.empty() || modelli.back() != '/') modelli += '/';
    FWorker = std::make_unique<TTestiWorker>(std::move(ricevitore), FPercorsoPython, FCartellaHelper, FPercorsoAudio,
                                             FPercorsoVoce, FPercorsoJson, CodiciLinguaTesti[lingua], modelli + "whisper");
    FWorker->Avvia();
}

void TFormInventaTesti::AnnullaLavoro() {
    if (!FWorker) return;
    FWorker->Termina();
    Stato(QL("Annullamento in corso...", "Cancelling..."));
    FBtnAnnullaT->hide();
}

void TFormInventaTesti::ProgressoWorker(int32_t percento, const std::string& fase) {
    FAvanzamento->setValue(percento);
    Stato(Q(fase + "... " + std::to_string(percento) + "%"));
}

void TFormInventaTesti::FineWorker(bool ok, bool annullato, const std::string& errore) {
    // The worker's thread waits for this call: it is destroyed once the call has returned.
    finito_ = std::move(FWorker);
    platform::AccodaChiamata(this, [this] { finito_.reset(); });
    FOccupato = false;
    if (!ok) {
        FAvanzamento->setValue(0);
        Stato(annullato ? QL("Operazione annullata.", "Operation cancelled.")
                        : QL("Operazione non riuscita.", "Operation failed.") + "\n" + Q(errore));
        AggiornaPulsanti();
        return;
    }
    try {
        CaricaJson(FPercorsoJson);
        FNonSalvato = true;
        FAvanzamento->setValue(100);
        RiempiLista(0);
        if (FRighe.empty()) {
            Stato(QL("Non ho trovato parole cantate. Prova a scegliere la lingua a mano.",
                     "No sung words found. Try choosing the language by hand."));
        } else {
            RigheTrovate();
        }
    } catch (const std::exception& e) {
        Stato(QL("Risultato non leggibile.", "Unreadable result.") + "\n" + Q(e.what()));
        AggiornaPulsanti();
    }
}

std::string TFormInventaTesti::TrovaFfplay() { return CercaFFplayInventa(); }

void TFormInventaTesti::AscoltaRiga() {
    const int riga = RigaSelezionata();
    if (riga < 0) return;
    const std::string ffplay = TrovaFfplay();
    if (ffplay.empty()) {
        Stato(QL("ffplay non trovato: impossibile riprodurre l\xE2\x80\x99" "audio.", "ffplay not found: cannot play the audio."));
        return;
    }
    FermaAscolto();
    if (!FAscolto.Avvia(ffplay, ArgomentiAscoltaRiga(FRighe[static_cast<size_t>(riga)], FPercorsoAudio))) {
        Stato(QL("Impossibile avviare la riproduzione.", "Unable to start playback.") + "\n" + Q(FAscolto.Errore()));
        return;
    }
}

void TFormInventaTesti::FermaAscolto() { FAscolto.Ferma(); }

void TFormInventaTesti::UnisciRiga() {
    const int s = RigaSelezionata();
    if (s < 0 || s >= static_cast<int>(FRighe.size()) - 1) return;
    TRigaTesto& riga = FRighe[static_cast<size_t>(s)];
    const TRigaTesto& seguente = FRighe[static_cast<size_t>(s) + 1];
    riga.Testo = Rifilato(riga.Testo + " " + seguente.Testo);
    riga.Fine = seguente.Fine;
    FRighe.erase(FRighe.begin() + s + 1);
    FNonSalvato = true;
    RiempiLista(s);
}

void TFormInventaTesti::DividiRiga() {
    const int s = RigaSelezionata();
    if (s < 0) return;
    const QString testo = Q(FRighe[static_cast<size_t>(s)].Testo);
    const int k = FModifica->cursorPosition();
    const std::string sinistra = Rifilato(testo.left(k).toStdString());
    const std::string destra = Rifilato(testo.mid(k).toStdString());
    if (sinistra.empty() || destra.empty()) {
        Stato(QL("Metti il cursore nella casella di modifica, in mezzo al testo, e poi premi Dividi.",
                 "Put the cursor in the edit box, inside the text, then press Split."));
        return;
    }
    TRigaTesto& riga = FRighe[static_cast<size_t>(s)];
    const double taglio = riga.Inizio + k * (riga.Fine - riga.Inizio) / testo.size();
    const TRigaTesto nuova{taglio, riga.Fine, destra};
    riga.Fine = taglio;
    riga.Testo = sinistra;
    FRighe.insert(FRighe.begin() + s + 1, nuova);
    FNonSalvato = true;
    RiempiLista(s);
}

void TFormInventaTesti::EliminaRiga() {
    const int s = RigaSelezionata();
    if (s < 0) return;
    FRighe.erase(FRighe.begin() + s);
    FNonSalvato = true;
    RiempiLista(s);
}

std::string TFormInventaTesti::PercorsoLrc() const {
    std::string lrc = CambiaEstensione(FPercorsoJson, ".lrc");
    const size_t testo = lrc.find("_testo.lrc");
    if (testo != std::string::npos) lrc.replace(testo, 10, ".lrc");
    return lrc;
}

void TFormInventaTesti::SalvaTesto() {
    if (FRighe.empty()) return;
    std::vector<TRigaLrcSecondi> righe;
    std::string testo;
    for (const TRigaTesto& riga : FRighe) {
        righe.push_back({riga.Inizio, riga.Testo});
        const std::string t = Rifilato(riga.Testo);
        if (!t.empty()) testo += t + "\n";
    }
    const std::string lrc = PercorsoLrc();
    std::string errore;
    std::error_code cartella;
    std::filesystem::create_directories(std::filesystem::path(lrc).parent_path(), cartella);
    if (cartella) {
        errore = cartella.message();
    } else if (platform::SostituisciFileConTesto(lrc, TestoLrcDaSecondi(righe), errore)) {
        platform::SostituisciFileConTesto(CambiaEstensione(lrc, ".txt"), testo, errore);
    }
    if (!errore.empty()) {
        Stato(QL("Impossibile salvare il testo.", "Unable to save the lyrics.") + "\n" + Q(errore));
        return;
    }
    FNonSalvato = false;
    Stato(QL("Testo salvato:", "Lyrics saved:") + "\n" + Q(lrc));
}

void TFormInventaTesti::IncollaTesto() {
    if (FOccupato) return;
    if (!platform::FileEsiste(FPercorsoJson)) {
        Stato(QL("Prima trascrivi il brano: servono i tempi della trascrizione.",
                 "Transcribe the song first: the timings of the transcription are needed."));
        return;
    }
    const std::optional<std::string> incollato = ChiediTestoGiusto(this);
    if (!incollato || Rifilato(*incollato).empty()) return;
    TAbbinamentoTesto abbinamento = AbbinaTestoAiTempi(FPercorsoJson, *incollato);
    if (!abbinamento.Messaggio.empty()) {
        Stato(Q(abbinamento.Messaggio));
        return;
    }
    FermaAscolto();
    FRighe = std::move(abbinamento.Righe);
    FNonSalvato = true;
    RiempiLista(0);
    QString stato = QString::number(FRighe.size()) + QL(" righe abbinate ai tempi (", " lines matched to the timings (") +
                    QString::number(abbinamento.Percentuale) +
                    QL("% di parole ritrovate nella trascrizione). ", "% of the words found in the transcription). ") +
                    QL("Controlla i tempi con Ascolta riga, poi salva.", "Check the timings with Play line, then save.");
    if (abbinamento.Percentuale < 40)
        stato += "\n" + QL("Poche parole ritrovate: i tempi possono essere approssimativi.",
                           "Few words found: the timings may be approximate.");
    Stato(stato);
}

bool TFormInventaTesti::ChiusuraControllata() {
    if (FOccupato) {
        Stato(QL("Attendi la fine del lavoro o premi Annulla.", "Wait for the work to finish or press Cancel."));
        return false;
    }
    if (FNonSalvato && !FRighe.empty()) {
        const platform::RispostaMessaggio risposta = platform::DialoghiAttivi().Messaggio(
            TestoLingua("Chiudi", "Close"),
            TestoLingua("Il testo non \xC3\xA8 stato salvato. S\xC3\xAC = salva e chiudi. No = chiudi senza salvare. "
                        "Annulla = resta in questa finestra.",
                        "The lyrics have not been saved. Yes = save and close. No = close without saving. Cancel = "
                        "stay in this window."),
            platform::TipoMessaggio::tmConferma, platform::PulsantiMessaggio::pmSiNoAnnulla);
        if (risposta == platform::RispostaMessaggio::rmSi) {
            SalvaTesto();
            if (FNonSalvato) return false;
        } else if (risposta != platform::RispostaMessaggio::rmNo) {
            return false;
        }
    }
    FermaAscolto();
    return true;
}

void TFormInventaTesti::reject() {
    if (ChiusuraControllata()) QDialog::reject();
}

void ApriTrascrizioneTesto(const std::string& audio, const std::string& python, const std::string& cartellaHelper,
                           const std::string& cartellaDati, bool caricaEsistente) {
    TFormInventaTesti editor(nullptr, audio, python, cartellaHelper, cartellaDati,
                             caricaEsistente);
    editor.exec();
}
