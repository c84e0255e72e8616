#include "ui/proposte_finestra.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/qt/apertura_finestra.h"
#include "platform/qt/controlli.h"
#include "services/lingua_avvio.h"
#include "ui/brevinto.h"

namespace {

QString Testo(const std::string& italiano, const std::string& inglese) {
    return QString::fromStdString(TestoLingua(italiano, inglese));
}

// Fixed size, dialog border, centred on the screen.
void ImpostaForma(QDialog* dialogo, const char* nome, int larghezza, int altezza, const QString& titolo) {
    dialogo->setObjectName(QString::fromLatin1(nome));
    dialogo->setWindowTitle(titolo);
    dialogo->setModal(true);
    dialogo->setFixedSize(larghezza, altezza);
    platform::ApriNelloSchermo(dialogo);
}

QLabel* Spiegazione(QDialog* dialogo, int altezza, const QString& testo) {
    auto* etichetta = new QLabel(testo, dialogo);
    etichetta->setObjectName(QStringLiteral("lblSpiegazione"));
    etichetta->setWordWrap(true);
    etichetta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    etichetta->setGeometry(16, 12, 608, altezza);
    return etichetta;
}

QPushButton* Pulsante(QDialog* dialogo, const char* nome, const QString& testo, int x, int y) {
    auto* pulsante = new QPushButton(testo, dialogo);
    pulsante->setObjectName(QString::fromLatin1(nome));
    pulsante->setGeometry(x, y, 100, 30);
    return pulsante;
}

}  // namespace

TFormRegoleBrano::TFormRegoleBrano(const std::vector<std::string>& righe, QWidget* genitore) : QDialog(genitore) {
    ImpostaForma(this, "FormRegoleBrano", 640, 430,
                 Testo("Regole audio consigliate per questo brano", "Suggested audio rules for this song"));
    lblSpiegazione = Spiegazione(
        this, 40,
        Testo("Dal file MIDI queste regole volume sembrano utili. Accetta per aggiungerle a quelle gia' attive per "
              "questo brano (nessuna viene tolta), oppure rifiuta per lasciare le impostazioni attuali.",
              "From the MIDI file these volume rules look useful. Accept to add them to those already active for "
              "this song (none is removed), or reject to keep your current settings."));
    memoRegole = new QPlainTextEdit(this);
    memoRegole->setObjectName(QStringLiteral("memoRegole"));
    memoRegole->setReadOnly(true);
    memoRegole->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memoRegole->setGeometry(16, 58, 608, 300);
    QStringList testo;
    for (const std::string& riga : righe) testo << QString::fromStdString(riga);
    memoRegole->setPlainText(testo.join(QLatin1Char('\n')));
    btnAccetta = Pulsante(this, "btnAccetta", Testo("Accetta", "Accept"), 524, 372);
    btnRifiuta = Pulsante(this, "btnRifiuta", Testo("Rifiuta", "Reject"), 412, 372);
    connect(btnAccetta, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnRifiuta, &QPushButton::clicked, this, &QDialog::reject);
}

TFormRegolePreascolto::TFormRegolePreascolto(const std::vector<TVoceRegolaPreascolto>& voci, QWidget* genitore)
    : QDialog(genitore) {
    ImpostaForma(this, "FormRegolePreascolto", 640, 300,
                 Testo("Regole audio suggerite dal preascolto", "Audio rules suggested by the preview"));
    lblSpiegazione = Spiegazione(
        this, 60,
        Testo("Dai livelli misurati sui canali renderizzati queste regole sembrano utili. Togli la spunta a quelle "
              "che non vuoi, poi accetta per aggiungerle a questo brano e rifare il preascolto, oppure rifiuta per "
              "modificare le opzioni a mano.",
              "From the measured levels of the rendered channels these rules look useful. Untick the ones you do "
              "not want, then accept to add them for this song and redo the preview, or reject to change the "
              "options by hand."));
    for (size_t i = 0; i < voci.size(); ++i) {
        auto* casella = new QCheckBox(platform::CaptionLetterale(voci[i].Testo), this);
        casella->setObjectName(QStringLiteral("cbRegola") + QLatin1Char(voci[i].Lettera));
        casella->setChecked(true);
        casella->setGeometry(24, 80 + 30 * static_cast<int>(i), 596, 24);
        Caselle.push_back(casella);
        lettere_.push_back(voci[i].Lettera);
    }
    btnAccetta = Pulsante(this, "btnAccetta", Testo("Accetta", "Accept"), 524, 226);
    btnRifiuta = Pulsante(this, "btnRifiuta", Testo("Rifiuta", "Reject"), 412, 226);
    connect(btnAccetta, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnRifiuta, &QPushButton::clicked, this, &QDialog::reject);
}

std::string TFormRegolePreascolto::LettereScelte() const {
    std::string scelte;
    for (size_t i = 0; i < Caselle.size(); ++i)
        if (Caselle[i]->isChecked()) scelte += lettere_[i];
    return scelte;
}

bool DialoghiProposteQt::RegoleBrano(const std::vector<std::string>& righe) {
    TFormRegoleBrano dialogo(righe);
    return dialogo.exec() == QDialog::Accepted;
}

std::string DialoghiProposteQt::RegolePreascolto(const std::vector<TVoceRegolaPreascolto>& voci) {
    TFormRegolePreascolto dialogo(voci);
    return dialogo.exec() == QDialog::Accepted ? dialogo.LettereScelte() : std::string();
}

TFinestraProposte FinestraProposte(TFbrevinto& finestra) {
    TFinestraProposte f;
    f.Visibile = finestra.isVisible();
    f.TestoMidi = finestra.f_midikar->FileName();
    f.PercorsoIni = finestra.PercorsoIni;
    f.Motore = finestra.Suono->IndiceMotore();
    f.Griglia = finestra.P_sf2->TestiGriglia();
    f.CaricaConfigurazioneSidecar = [&finestra] { finestra.Impostazioni->CaricaConfigurazioneSidecar(); };
    return f;
}

void ProponiRegoleBranoFinestra(TFbrevinto& finestra, bool forza) { ProponiRegoleBrano(forza, FinestraProposte(finestra)); }

bool ProponiRegoleDaPreascoltoFinestra(TFbrevinto& finestra, bool interattivo) {
    return ProponiRegoleDaPreascolto(interattivo, FinestraProposte(finestra));
}
