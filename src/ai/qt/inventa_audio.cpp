#include "ai/qt/inventa_audio.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "ai/inventa_testi.h"
#include "ai/inventa_worker.h"
#include "ai/lavori_motore_ia.h"
#include "ai/nomi_inventa.h"
#include "ai/qt/ascolto_inventa.h"
#include "ai/qt/comandi_inventa.h"
#include "ai/qt/controlli_inventa.h"
#include "ai/qt/ingresso_inventa.h"
#include "ai/qt/licenze_inventa.h"
#include "ai/qt/stato_inventa.h"
#include "ai/qt/stile_inventa.h"
#include "ai/qt/titolo_inventa.h"
#include "ai/qt/variazione_inventa.h"
#include "lyrics/testo_base.h"
#include "platform/dialoghi.h"
#include "platform/file_semplici.h"
#include "platform/formato_numeri.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/file_trascinati.h"
#include "platform/testo_ascii.h"
#include "services/aiuto.h"
#include "services/apri_indirizzo.h"
#include "services/lingua_avvio.h"
#include "services/operazioni_in_corso.h"
#include "services/sidecar.h"

namespace fs = std::filesystem;

namespace {

bool CartellaEsiste(const std::string& cartella) {
    std::error_code errore;
    return !cartella.empty() && fs::is_directory(cartella, errore);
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
    BloccoTitolo = new TTitoloInventa(p, [this] { ApriGuida(); });

    GruppoIngresso = new TIngressoInventa(p);

    GruppoVariazione = new TVariazioneInventa(p);
    GruppoStile = new TStileInventa(p, [this] { AggiornaPulsanti(); });

    GruppoStato = new TStatoInventa(p);
    BloccoLicenze = new TLicenzeInventa(
        p, [this](QWidget* link) { ApriLinkLicenza(link); }, [this] { ScaricaRiparaPesi(); });

    BarraAscolto = new TAscoltoInventa(
        p, [this](const QString& testo) { GruppoStato->FStatus->setText(testo); }, [this] { AggiornaPulsanti(); });
    FAnteprima = CreaControllo<QCheckBox>(p, "FAnteprima", 680, 544, 296, 24);
    FModelloUsato = EtichettaInventa(p, "FModelloUsato", 680, 572, 296, 28, TemaTxt, true);
    FModelloUsato->setWordWrap(true);
    FVarianti = CreaControllo<QComboBox>(p, "FVarianti", 680, 572, 296, 28);
    FVarianti->hide();
    connect(FVarianti, &QComboBox::activated, this, platform::Protetto([this] { CambiaVariante(); }));

    BarraComandi = new TComandiInventa(p);

    const std::pair<platform::Pannello*, void (TFormInventaAudio::*)()> clic[] = {
        {GruppoIngresso->FBtnScegli, &TFormInventaAudio::ScegliAudio},
        {GruppoIngresso->FBtnUscita, &TFormInventaAudio::ScegliUscita},
        {GruppoIngresso->FApriCartella, &TFormInventaAudio::ApriCartella},
        {BarraComandi->FGenera, &TFormInventaAudio::Genera},
        {BarraComandi->FBtnBase, &TFormInventaAudio::SoloBase},
        {BarraComandi->FBtnAnnulla, &TFormInventaAudio::Annulla},
        {BarraComandi->FBtnChiudi, &TFormInventaAudio::ChiudiForm},
        {BarraComandi->FBtnTesti, &TFormInventaAudio::ApriTesti},
        {BarraComandi->FApriDalvento, &TFormInventaAudio::ApriInDalvento},
        {BarraComandi->FApriVelisto, &TFormInventaAudio::ApriVelisto},
        {BarraAscolto->FBtnPlay, &TFormInventaAudio::AvviaAscolto},
        {BarraAscolto->FBtnPausa, &TFormInventaAudio::PausaAscolto},
        {BarraAscolto->FBtnStop, &TFormInventaAudio::FermaAscolto},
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
    for (platform::Pannello* scelta : {GruppoIngresso->FBtnScegli, GruppoIngresso->FBtnUscita})
        TemaStilePulsante(scelta, TemaChip, TemaAcc, -13);
    for (platform::Pannello* secondario : {BarraComandi->FBtnAnnulla, BarraComandi->FBtnChiudi})
        TemaStilePulsante(secondario, TemaSec, TemaTxt, -13);
}

void TFormInventaAudio::AggiornaLingua() {
    setWindowTitle(QL("Inventa da audio IA", "Invent from audio AI"));
    BloccoTitolo->AggiornaLingua(windowTitle());
    GruppoIngresso->AggiornaLingua();
    FAnteprima->setText(QL("Anteprima (solo 120 secondi)", "Preview (120 seconds only)"));
    BarraAscolto->AggiornaLingua();
    GruppoVariazione->AggiornaLingua();
    GruppoStile->AggiornaLingua();
    GruppoStato->AggiornaLingua();
    BloccoLicenze->AggiornaLingua();
    BarraComandi->AggiornaLingua();
    if (GruppoStato->FStatus->text() == QStringLiteral("-"))
        Stato("Scegli un file audio e il livello di variazione.", "Choose an audio file and the variation level.");
}

void TFormInventaAudio::Stato(const char* italiano, const char* inglese) {
    GruppoStato->FStatus->setText(QL(italiano, inglese));
}

void TFormInventaAudio::AggiornaPulsanti() {
    const bool pronto = !FOccupato && !FRisultatoAnteprima && !FAudioCorrente.empty() &&
                        platform::FileEsiste(FUltimoRisultato) && platform::FileEsiste(TestiPercorsoLrc(FAudioCorrente));
    BarraComandi->AggiornaPulsanti(FOccupato, pronto);
    FVarianti->setEnabled(!FOccupato);
    ImpostaPulsanteInventa(GruppoIngresso->FApriCartella, CartellaEsiste(CartellaConBarra(GruppoIngresso->Uscita())),
                           false);
    FAnteprima->setEnabled(!FOccupato);
    GruppoStile->Abilita(!FOccupato);
    BarraAscolto->AggiornaPulsanti(FUltimoRisultato);
}

void TFormInventaAudio::AggiornaVariazione() { GruppoVariazione->AggiornaVariazione(); }

double TFormInventaAudio::ValoreVariazione() const { return GruppoVariazione->ValoreVariazione(); }

std::string TFormInventaAudio::TagStile() const { return GruppoStile->TagStile(); }

std::string TFormInventaAudio::TagVariazione() const { return GruppoVariazione->TagVariazione(); }

std::string TFormInventaAudio::PromptStile() const { return GruppoStile->PromptStile(); }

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
    GruppoIngresso->FAudioPath->setText(Q(percorso));
    ProponiUscita();
    GruppoStato->FStatus->clear();
    FModelloUsato->clear();
    RilevaRisultati();
    AggiornaPulsanti();
}

void TFormInventaAudio::ProponiUscita() {
    const std::string ingresso = GruppoIngresso->Audio();
    if (ingresso.empty()) return;
    const std::string nome = BaseNomeMidi(ingresso);
    FUltimoNomeAuto = CartellaConBarra(ingresso) + nome + "_Files/" + nome + "_inventato.wav";
    GruppoIngresso->FOutputPath->setText(Q(FUltimoNomeAuto));
}

void TFormInventaAudio::ScegliUscita() {
    if (FOccupato) return;
    const std::string attuale = GruppoIngresso->Uscita();
    const std::optional<std::string> scelto = platform::DialoghiAttivi().SalvaFile(
        TestoLingua("Salva il brano generato", "Save the generated track"), attuale.empty() ? "" : CartellaConBarra(attuale),
        attuale.empty() ? "" : NomeFileDi(attuale), {{"WAV", {"wav"}}});
    if (!scelto) return;
    std::string percorso = *scelto;
    if (NomeFileDi(percorso).find('.') == std::string::npos) percorso += ".wav";
    GruppoIngresso->FOutputPath->setText(Q(percorso));
    RilevaRisultati();
    AggiornaPulsanti();
}

void TFormInventaAudio::ApriCartella() {
    const std::string cartella = CartellaConBarra(GruppoIngresso->Uscita());
    if (CartellaEsiste(cartella)) ApriIndirizzo("file://" + CodificaUrlPercorso(cartella));
}

void TFormInventaAudio::RilevaRisultati() {
    FUltimoRisultato.clear();
    FAudioCorrente = GruppoIngresso->Audio();
    FVarianti->hide();
    FRisultatoAnteprima = false;
    if (FAudioCorrente.empty()) return;
    const std::string destinazione = GruppoIngresso->Uscita();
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
    const std::string cartella = CartellaConBarra(GruppoIngresso->Uscita());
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
    const std::string candidato =
        NomeConStile(GruppoIngresso->Uscita(), GruppoIngresso->Audio(), FUltimoNomeAuto, TagStile(), TagVariazione());
    if (candidato.empty()) return;
    GruppoIngresso->FOutputPath->setText(Q(candidato));
    FUltimoNomeAuto = candidato;
}

std::string TFormInventaAudio::PercorsoFFplay() { return CercaFFplayInventa(); }

void TFormInventaAudio::AvviaAscolto() { BarraAscolto->Avvia(FUltimoRisultato); }

void TFormInventaAudio::PausaAscolto() { BarraAscolto->Pausa(); }

void TFormInventaAudio::SospendiAscolto(bool pausa) { BarraAscolto->Sospendi(pausa); }

void TFormInventaAudio::FermaAscolto() { BarraAscolto->Ferma(); }

void TFormInventaAudio::AggiornaRisorse() {
    BarraAscolto->ControllaFine();
    GruppoStato->AggiornaRisorse(SondaMemoria);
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
