#pragma once
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <string>

#include "settings/regole_audio.h"

class QCheckBox;
class QDialog;
class QRadioButton;

namespace platform {
class Pannello;
}

// The "Regole audio" dialog on the caller's values: true after OK, with the first nine
// replaced; false after Cancel or any other close, nothing changed. nomeBrano is the scope
// shown in the caption and the badge ("TUTTI I BRANI" / "ALL SONGS" when empty).
bool DialogoCorrezioniFamiglia(std::string& CorrezioniFamiglia, int32_t& EcoFiati, int32_t& EcoSfasato,
                               bool& RaddoppiSimultanei, bool& LivelloPianoforti, bool& BilanciaVolumi,
                               bool& LivellaStrumenti, bool& Umanizzazione, std::string& RegoleVolume,
                               const std::string& NomeBrano);

// The dialog's boxes and handlers while it is open. Every handler reads the boxes into the
// state, runs the state's rule and shows the result; boxes set here never run a handler,
// since the handlers listen to the user's clicks only.
class TDlgHelperCF {
public:
    TDlgHelperCF(QDialog* form, const TValoriRegoleAudio& valori, const std::string& nomeBrano);

    void UmanClick();
    void FamClick(size_t famiglia);
    void MasterChange(bool bilancia);
    void RegolaChange();
    void ClickOk();
    void ClickAnn();
    void SelezionaTutto();
    void DeselezionaTutto();
    void MemorizzaRegoleVisibili();
    void AggiornaDisponibilitaRegole();

    // The values OK hands back; valid after ClickOk.
    const TValoriRegoleAudio& Risultato() const { return risultato_; }
    // The remembered rule letters, the working copy of RegoleVolume.
    const std::string& RegoleMemorizzate() const { return stato_.RegoleMemorizzate; }

    QDialog* Form;
    QCheckBox* CbBilancia;
    QCheckBox* CbLivella;
    std::array<QCheckBox*, kLettereRegole.size()> CbRegole{};
    QCheckBox* CbUmanizzazione;
    std::array<QCheckBox*, kLettereFamiglie.size()> CbFamiglie{};
    std::array<QRadioButton*, 3> RbEco{};
    QCheckBox* CbRaddoppi;
    QCheckBox* CbPianoforti;
    platform::Pannello* BtOk;
    platform::Pannello* BtAnnulla;
    platform::Pannello* BtTutti;
    platform::Pannello* BtNessuno;

private:
    void CreaCaselle();
    void Collega();
    void Impagina(const QRect& area, const QString& badge);
    void LeggiCaselle();
    void MostraStato();

    TRegoleAudio stato_;
    TValoriRegoleAudio risultato_;
};
