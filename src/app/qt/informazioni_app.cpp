/*
 * Builds the About box from top to bottom and runs it modally. A running y position is handed from
 * line to line, so optional lines take up room only when they are present, and the final y sets
 * the dialog's height. Address lines are labels made clickable, whose own text is the address that
 * TInfoLinkHelper opens.
 */
#include "app/qt/informazioni_app.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "services/aiuto.h"
#include "services/apri_indirizzo.h"
#include "services/distribuzione.h"
#include "services/lingua.h"
#include "platform/qt/apertura_finestra.h"
#include "platform/qt/controlli.h"

namespace {

// Moves y past the line and a gap of 6: a line of height 26 at y 20 leaves y at 52 for the next
// one. The dialog owns the label.
QLabel* Riga(QDialog& dialogo, const QString& testo, int& y, int altezza) {
    auto* etichetta = new QLabel(testo, &dialogo);
    etichetta->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    etichetta->setGeometry(20, y, 360, altezza);
    y += altezza + 6;
    return etichetta;
}

// The label keeps a bare pointer to the helper, which must therefore live as long as clicks can
// arrive; in MostraInformazioniApp it is a local that outlasts exec().
void Collegamento(QLabel* etichetta, TInfoLinkHelper* aiutante) {
    QPalette tavolozza = etichetta->palette();
    tavolozza.setColor(QPalette::WindowText, QColor(0, 0, 255));
    etichetta->setPalette(tavolozza);
    QFont font = etichetta->font();
    font.setUnderline(true);
    etichetta->setFont(font);
    etichetta->setCursor(Qt::PointingHandCursor);
    platform::Eventi(etichetta).OnClick = [aiutante](QWidget* mittente) { aiutante->LinkClick(mittente); };
}

}  // namespace

// The target is read from the label's visible text, so a link line must hold the bare address with
// no caption around it. A sender that is not a label is ignored.
void TInfoLinkHelper::LinkClick(QWidget* mittente) {
    const auto* etichetta = qobject_cast<const QLabel*>(mittente);
    if (etichetta == nullptr) return;
    const std::string testo = etichetta->text().toStdString();
    ApriIndirizzo(testo.find('@') != std::string::npos ? "mailto:" + testo : testo);
}

void MostraInformazioniApp() {
    const bool inglese = GetLanguage() == langEN;
    const QString versione = QString::fromStdString(VersioneAppInEsecuzione());
    const TDistribuzione distribuzione = LeggiDistribuzione();

    QDialog dialogo;
    dialogo.setObjectName(QStringLiteral("InformazioniApp"));
    dialogo.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    dialogo.setWindowTitle(inglese ? QStringLiteral("About Tobrisa") : QStringLiteral("Informazioni su Tobrisa"));
    TInfoLinkHelper aiutante;

    int y = 20;
    QLabel* nome = Riga(dialogo, QStringLiteral("Tobrisa"), y, 26);
    QFont grassetto = nome->font();
    grassetto.setBold(true);
    grassetto.setPixelSize(20);
    nome->setFont(grassetto);
    Riga(dialogo, (inglese ? QStringLiteral("Version ") : QStringLiteral("Versione ")) + versione, y, 20);
    y += 8;
    // The maker's lines only when a distribution names them: no address that leads nowhere.
    if (!distribuzione.Produttore.empty()) {
        const QString produttore = QString::fromStdString(distribuzione.Produttore);
        Riga(dialogo,
             inglese ? QStringLiteral("A product of %1").arg(produttore) : QStringLiteral("Un prodotto di %1").arg(produttore),
             y, 20);
    }
    for (const std::string* indirizzo : {&distribuzione.EmailProduttore, &distribuzione.SitoProduttore}) {
        if (!indirizzo->empty()) Collegamento(Riga(dialogo, QString::fromStdString(*indirizzo), y, 20), &aiutante);
    }
    y += 10;

    auto* ok = new QPushButton(QStringLiteral("OK"), &dialogo);
    ok->setObjectName(QStringLiteral("PulsanteOk"));
    ok->setGeometry(150, y, 100, 28);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialogo, &QDialog::accept);

    // The height follows from the lines shown. With no maker lines y goes 20, 52, 78, then 86 and
    // 96 after the two extra gaps, so the button sits at 96 and the dialog is 144 high.
    dialogo.setFixedSize(400, y + 48);
    platform::ApriNelloSchermo(&dialogo);
    dialogo.exec();
}
