#include "platform/qt/dialoghi_qt.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace platform {
namespace {

QString Testo(const std::string& testo) {
    QString qt = QString::fromStdString(testo);
    qt.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return qt;
}

QWidget* Proprietario() { return QApplication::activeWindow(); }

QString FiltriQt(const std::vector<FiltroFile>& filtri) {
    QStringList voci;
    for (const FiltroFile& filtro : filtri) {
        QStringList modelli;
        for (const std::string& estensione : filtro.Estensioni) modelli << QStringLiteral("*.") + Testo(estensione);
        voci << QStringLiteral("%1 (%2)").arg(Testo(filtro.Descrizione), modelli.join(QLatin1Char(' ')));
    }
    return voci.join(QStringLiteral(";;"));
}

QMessageBox::Icon Icona(TipoMessaggio tipo) {
    switch (tipo) {
        case TipoMessaggio::tmInformazione: return QMessageBox::Information;
        case TipoMessaggio::tmAvviso: return QMessageBox::Warning;
        case TipoMessaggio::tmErrore: return QMessageBox::Critical;
        case TipoMessaggio::tmConferma: return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons Pulsanti(PulsantiMessaggio pulsanti) {
    switch (pulsanti) {
        case PulsantiMessaggio::pmOk: return QMessageBox::Ok;
        case PulsantiMessaggio::pmOkAnnulla: return QMessageBox::Ok | QMessageBox::Cancel;
        case PulsantiMessaggio::pmSiNo: return QMessageBox::Yes | QMessageBox::No;
        case PulsantiMessaggio::pmSiNoAnnulla: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

std::optional<std::string> Scelto(const QString& percorso) {
    if (percorso.isEmpty()) return std::nullopt;
    return percorso.toStdString();
}

}  // namespace

RispostaMessaggio DialoghiQt::Messaggio(const std::string& titolo, const std::string& testo, TipoMessaggio tipo,
                                        PulsantiMessaggio pulsanti) {
    QMessageBox scatola(Icona(tipo), Testo(titolo), Testo(testo), Pulsanti(pulsanti), Proprietario());
    scatola.setTextFormat(Qt::PlainText);
    switch (scatola.exec()) {
        case QMessageBox::Ok: return RispostaMessaggio::rmOk;
        case QMessageBox::Yes: return RispostaMessaggio::rmSi;
        case QMessageBox::No: return RispostaMessaggio::rmNo;
        default: break;
    }
    // Closed without a choice: a question without Cancel reads it as No.
    return pulsanti == PulsantiMessaggio::pmSiNo ? RispostaMessaggio::rmNo
           : pulsanti == PulsantiMessaggio::pmOk ? RispostaMessaggio::rmOk
                                                 : RispostaMessaggio::rmAnnulla;
}

RispostaMessaggio DialoghiQt::MessaggioConPulsanti(const std::string& titolo, const std::string& testo,
                                                   TipoMessaggio tipo, const std::string& si, const std::string& no,
                                                   const std::string& annulla) {
    QMessageBox scatola(Icona(tipo), Testo(titolo), Testo(testo), QMessageBox::NoButton, Proprietario());
    scatola.setTextFormat(Qt::PlainText);
    const QPushButton* pulsanteSi = scatola.addButton(Testo(si), QMessageBox::YesRole);
    const QPushButton* pulsanteNo = scatola.addButton(Testo(no), QMessageBox::NoRole);
    scatola.setEscapeButton(scatola.addButton(Testo(annulla), QMessageBox::RejectRole));
    scatola.exec();
    if (scatola.clickedButton() == pulsanteSi) return RispostaMessaggio::rmSi;
    if (scatola.clickedButton() == pulsanteNo) return RispostaMessaggio::rmNo;
    return RispostaMessaggio::rmAnnulla;
}

std::optional<std::string> DialoghiQt::ApriFile(const std::string& titolo, const std::string& cartellaIniziale,
                                                const std::vector<FiltroFile>& filtri) {
    return Scelto(
        QFileDialog::getOpenFileName(Proprietario(), Testo(titolo), Testo(cartellaIniziale), FiltriQt(filtri)));
}

std::optional<std::string> DialoghiQt::SalvaFile(const std::string& titolo, const std::string& cartellaIniziale,
                                                 const std::string& nomeProposto,
                                                 const std::vector<FiltroFile>& filtri) {
    QString iniziale = Testo(cartellaIniziale);
    if (!nomeProposto.empty()) {
        iniziale = iniziale.isEmpty() ? Testo(nomeProposto) : iniziale + QLatin1Char('/') + Testo(nomeProposto);
    }
    return Scelto(QFileDialog::getSaveFileName(Proprietario(), Testo(titolo), iniziale, FiltriQt(filtri)));
}

std::optional<std::string> DialoghiQt::ScegliCartella(const std::string& titolo, const std::string& cartellaIniziale) {
    return Scelto(QFileDialog::getExistingDirectory(Proprietario(), Testo(titolo), Testo(cartellaIniziale)));
}

std::optional<std::string> DialoghiQt::ChiediTesto(const std::string& titolo, const std::string& domanda,
                                                   const std::string& valoreIniziale) {
    bool confermato = false;
    const QString risposta = QInputDialog::getText(Proprietario(), Testo(titolo), Testo(domanda), QLineEdit::Normal,
                                                   Testo(valoreIniziale), &confermato);
    if (!confermato) return std::nullopt;
    return risposta.toStdString();
}

std::optional<FontScelto> DialoghiQt::ScegliFont(const std::string& titolo, const FontScelto& iniziale) {
    QFont font(Testo(iniziale.Nome), iniziale.Misura);
    font.setBold((iniziale.Stile & 1) != 0);
    font.setItalic((iniziale.Stile & 2) != 0);
    font.setUnderline((iniziale.Stile & 4) != 0);
    font.setStrikeOut((iniziale.Stile & 8) != 0);
    bool confermato = false;
    const QFont scelto = QFontDialog::getFont(&confermato, font, Proprietario(), Testo(titolo));
    if (!confermato) return std::nullopt;
    FontScelto f = iniziale;
    f.Nome = scelto.family().toStdString();
    f.Misura = scelto.pointSize() > 0 ? scelto.pointSize() : iniziale.Misura;
    f.Stile = (scelto.bold() ? 1 : 0) | (scelto.italic() ? 2 : 0) | (scelto.underline() ? 4 : 0) |
              (scelto.strikeOut() ? 8 : 0);
    return f;
}

}  // namespace platform
