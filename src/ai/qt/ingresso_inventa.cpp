#include "ai/qt/ingresso_inventa.h"

#include <QLabel>
#include <QLineEdit>

#include "ai/qt/controlli_inventa.h"
#include "platform/testo_ascii.h"

TIngressoInventa::TIngressoInventa(QWidget* genitore) : QGroupBox(genitore) {
    setObjectName(QStringLiteral("GruppoIngresso"));
    setGeometry(Sc(24), Sc(82), Sc(640), Sc(168));
    TemaGruppo(this);
    LblAudio = EtichettaInventa(this, "LblAudio", 16, 14, 500, 20, TemaTxt);
    FAudioPath = CreaControllo<QLineEdit>(this, "FAudioPath", 16, 36, 480, 30);
    FAudioPath->setReadOnly(true);
    FBtnScegli = CreaPulsanteInventa(this, "FBtnScegli", 512, 36, 96, 30);
    LblUscita = EtichettaInventa(this, "LblUscita", 16, 78, 500, 20, TemaTxt);
    FOutputPath = CreaControllo<QLineEdit>(this, "FOutputPath", 16, 100, 362, 30);
    FOutputPath->setReadOnly(true);
    FBtnUscita = CreaPulsanteInventa(this, "FBtnUscita", 386, 100, 96, 30);
    FApriCartella = CreaPulsanteInventa(this, "FApriCartella", 490, 100, 112, 30);
}

void TIngressoInventa::AggiornaLingua() {
    setTitle(QL("Ingresso e uscita", "Input and output"));
    LblAudio->setText(QL("File audio — scegli o trascina qui", "Audio file — choose or drop here"));
    LblUscita->setText(QL("File audio di destinazione", "Destination audio file"));
    FBtnScegli->ImpostaCaption(QL("Scegli...", "Choose..."));
    FBtnUscita->ImpostaCaption(QL("Scegli...", "Choose..."));
    FApriCartella->ImpostaCaption(QL("Apri cartella", "Open folder"));
}

std::string TIngressoInventa::Audio() const { return Rifilato(FAudioPath->text().toStdString()); }

std::string TIngressoInventa::Uscita() const { return Rifilato(FOutputPath->text().toStdString()); }
