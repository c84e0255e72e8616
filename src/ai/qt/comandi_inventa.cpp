#include "ai/qt/comandi_inventa.h"

#include "ai/qt/controlli_inventa.h"

TComandiInventa::TComandiInventa(QWidget* genitore) : QWidget(genitore) {
    setObjectName(QStringLiteral("BarraComandi"));
    setGeometry(Sc(24), Sc(602), Sc(952), Sc(38));
    FGenera = CreaPulsanteInventa(this, "FGenera", 0, 0, 150, 38);
    FBtnBase = CreaPulsanteInventa(this, "FBtnBase", 162, 0, 170, 38);
    FApriVelisto = CreaPulsanteInventa(this, "FApriVelisto", 344, 0, 120, 38);
    FApriDalvento = CreaPulsanteInventa(this, "FApriDalvento", 476, 0, 140, 38);
    FBtnTesti = CreaPulsanteInventa(this, "FBtnTesti", 628, 0, 210, 38);
    FBtnAnnulla = CreaPulsanteInventa(this, "FBtnAnnulla", 344, 0, 110, 38);
    FBtnAnnulla->hide();
    FBtnChiudi = CreaPulsanteInventa(this, "FBtnChiudi", 856, 0, 96, 38);
}

void TComandiInventa::AggiornaLingua() {
    FBtnTesti->ImpostaCaption(QL("Trascrivi il testo...", "Transcribe lyrics..."));
    FGenera->ImpostaCaption(QL("Genera", "Generate"));
    FBtnBase->ImpostaCaption(QL("Solo base senza voce", "Vocal-free backing only"));
    FApriDalvento->ImpostaCaption(QL("Apri in Dalvento", "Open in Dalvento"));
    FApriVelisto->ImpostaCaption(QStringLiteral("Velisto"));
    FApriVelisto->setToolTip(QL("Apre Velisto con la base nuova e il testo con i tempi salvato",
                                "Opens Velisto with the new backing track and the saved timed lyrics"));
    FBtnAnnulla->ImpostaCaption(QL("Annulla", "Cancel"));
    FBtnChiudi->ImpostaCaption(QL("Chiudi", "Close"));
}

void TComandiInventa::AggiornaPulsanti(bool occupato, bool pronto) {
    ImpostaPulsanteInventa(FGenera, !occupato, true);
    ImpostaPulsanteInventa(FBtnBase, !occupato, false);
    for (platform::Pannello* consegna : {FApriDalvento, FApriVelisto}) {
        ImpostaPulsanteInventa(consegna, pronto, false);
        consegna->setVisible(!occupato);
    }
    FBtnAnnulla->setVisible(occupato);
    ImpostaPulsanteInventa(FBtnTesti, !occupato, false);
}
