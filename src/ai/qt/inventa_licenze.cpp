#include "ai/qt/inventa_licenze.h"

#include <QLabel>
#include <functional>

#include "ai/licenze_inventa.h"
#include "ai/motore_ia.h"
#include "services/apri_indirizzo.h"
#include "services/distribuzione.h"
#include "services/lingua_avvio.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/tema.h"

namespace {

QLabel* Etichetta(QWidget* genitore, const char* nome) {
    auto* etichetta = new QLabel(genitore);
    etichetta->setObjectName(QString::fromLatin1(nome));
    return etichetta;
}

void Collegamento(QLabel* etichetta, const QString& testo, std::function<void()> apri) {
    etichetta->setText(testo);
    QFont font = etichetta->font();
    font.setUnderline(true);
    etichetta->setFont(font);
    etichetta->setCursor(Qt::PointingHandCursor);
    platform::Eventi(etichetta).OnClick = [apri = std::move(apri)](QWidget*) { apri(); };
}

QString Testo(const std::string& italiano, const std::string& inglese) {
    return QString::fromStdString(TestoLingua(italiano, inglese));
}

}  // namespace

TFormInventaLicenze::TFormInventaLicenze(QWidget* proprietario)
    : QDialog(proprietario),
      LblTitolo(Etichetta(this, "LblTitolo")),
      LblTesto(Etichetta(this, "LblTesto")),
      FLinkStability(Etichetta(this, "FLinkStability")),
      FLinkGemma(Etichetta(this, "FLinkGemma")),
      FLinkGemmaUso(Etichetta(this, "FLinkGemmaUso")),
      LblNotice(Etichetta(this, "LblNotice")),
      LblNota(Etichetta(this, "LblNota")),
      FBtnAccetto(new platform::Pannello(this)),
      FBtnRifiuto(new platform::Pannello(this)) {
    setObjectName(QStringLiteral("FormInventaLicenze"));
    FBtnAccetto->setObjectName(QStringLiteral("FBtnAccetto"));
    FBtnRifiuto->setObjectName(QStringLiteral("FBtnRifiuto"));
    setFixedSize(560, 470);
    QFont font(QStringLiteral("Arial"));
    setFont(font);
    platform::ApriNelloSchermo(this);
    platform::Eventi(FBtnAccetto).OnClick = [this](QWidget*) { Accetta(); };
    platform::Eventi(FBtnRifiuto).OnClick = [this](QWidget*) { Rifiuta(); };
    Collegamento(FLinkStability, QStringLiteral("Stability AI Community License"), [this] { ApriLinkStability(); });
    Collegamento(FLinkGemma, QStringLiteral("Gemma Terms of Use"), [this] { ApriLinkGemma(); });
    Collegamento(FLinkGemmaUso, QStringLiteral("Gemma Prohibited Use Policy"), [this] { ApriLinkGemmaUso(); });
    ApplicaStile();
    AggiornaLingua();
}

void TFormInventaLicenze::ApplicaStile() {
    QPalette tavolozza = palette();
    tavolozza.setColor(QPalette::Window, TemaBg);
    setPalette(tavolozza);
    setAutoFillBackground(true);
    TemaEtichetta(LblTitolo, 24, 16, 512, 30, TemaTxt, true, -20, false);
    TemaEtichetta(LblTesto, 24, 58, 512, 150, TemaTxt, false, 0, false);
    TemaEtichetta(FLinkStability, 24, 214, 512, 20, TemaAcc, false, 0, false);
    TemaEtichetta(FLinkGemma, 24, 240, 512, 20, TemaAcc, false, 0, false);
    TemaEtichetta(FLinkGemmaUso, 24, 266, 512, 20, TemaAcc, false, 0, false);
    TemaEtichetta(LblNotice, 24, 300, 512, 48, TemaMut, false, 0, false);
    TemaEtichetta(LblNota, 24, 364, 512, 48, TemaMut, false, 0, false);
    for (QLabel* testo : {LblTesto, LblNotice, LblNota}) {
        testo->setWordWrap(true);
        testo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    TemaPulsante(FBtnAccetto, 296, 420, 120, 38, TemaAcc, Qt::white, -14);
    TemaPulsante(FBtnRifiuto, 428, 420, 108, 38, TemaSec, TemaTxt, -13);
    FBtnAccetto->setCursor(Qt::PointingHandCursor);
    FBtnRifiuto->setCursor(Qt::PointingHandCursor);
}

void TFormInventaLicenze::AggiornaLingua() {
    const QString titolo = Testo("Licenze dei modelli IA", "AI model licenses");
    setWindowTitle(titolo);
    LblTitolo->setText(titolo);
    LblTesto->setText(Testo(
        "Inventa da audio usa modelli di terze parti, eseguiti sul tuo computer:\n\n"
        "• Stable Audio 3 (Stability AI), con la Stability AI Community License.\n"
        "• Encoder T5Gemma (Google), con i Gemma Terms of Use e le relative restrizioni d’uso.\n\n"
        "Premendo \"Accetto\" confermi di aver letto e di accettare queste licenze e le restrizioni d’uso.",
        "Invent from audio uses third-party models, running on your computer:\n\n"
        "• Stable Audio 3 (Stability AI), under the Stability AI Community License.\n"
        "• T5Gemma encoder (Google), under the Gemma Terms of Use and its use restrictions.\n\n"
        "By pressing \"Accept\" you confirm that you have read and accept these licenses and use restrictions."));
    LblNotice->setText(ModelloGenerazioneInstallato()
                           ? Testo("Questi modelli sono installati su questo computer.",
                                   "These models are installed on this computer.")
                           : Testo("Nessuno di questi modelli è installato su questo computer: finché non ne "
                                   "installi uno, Inventa da audio rimodella l'audio senza generare nulla.",
                                   "None of these models is installed on this computer: until one is, Invent from "
                                   "audio re-shapes the audio without generating anything."));
    LblNota->setText(Testo("Se non accetti, la funzione \"Inventa da audio\" non viene attivata.",
                           "If you do not accept, the \"Invent from audio\" feature is not enabled."));
    FBtnAccetto->ImpostaCaption(Testo("Accetto", "Accept"));
    FBtnRifiuto->ImpostaCaption(Testo("Rifiuto", "Decline"));
}

void TFormInventaLicenze::Accetta() {
    SalvaLicenzeAccettate();
    accept();
}

void TFormInventaLicenze::Rifiuta() { reject(); }

void TFormInventaLicenze::ApriLinkStability() { ApriIndirizzo(LeggiDistribuzione().LicenzaStability); }

void TFormInventaLicenze::ApriLinkGemma() { ApriIndirizzo(LeggiDistribuzione().TerminiGemma); }

void TFormInventaLicenze::ApriLinkGemmaUso() { ApriIndirizzo(LeggiDistribuzione().UsoGemma); }

bool ChiediLicenzeInventa() {
    if (InventaLicenzeAccettate()) return true;
    TFormInventaLicenze dialogo;
    return dialogo.exec() == QDialog::Accepted;
}
