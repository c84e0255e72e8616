#pragma once
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

#include "services/archivio.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The modal window in which the user picks a song from one of the three song archives,
// searches the list, removes entries, sets the songs root, imports the other systems'
// archives and rebuilds the list by scanning a folder. It works on the current archive
// (StatoArchivio), which ScegliBranoDaArchivio sets to the kind shown.
class TFrmArchivio : public QDialog {
    Q_OBJECT
public:
    explicit TFrmArchivio(QWidget* proprietario);  // Crea: every control is built here

    QLineEdit* Cerca;
    QTreeWidget* Lista;
    QLabel* LblRadice;
    QLabel* LblStato;
    QPushButton* BtnCarica;
    QPushButton* BtnRimuovi;
    QPushButton* BtnChiudi;
    QPushButton* BtnScansiona;
    QPushButton* BtnRadice;
    QPushButton* BtnImporta;

    TArrayVociArchivio Voci;
    std::vector<bool> Mancanti;
    std::string PercorsoScelto;
    bool ScansioneInCorso = false;
    bool AnnullaScansione = false;
    int32_t NuoviTrovati = 0;
    int32_t SenzaAbbinamento = 0;
    int32_t CartelleVisitate = 0;

    void AggiornaPulsanti();
    void Ricarica();
    void Riempi();
    void AggiornaInfo();

    void CaricaClick();
    void RimuoviClick();
    void RadiceClick();
    void ImportaClick();
    void ChiudiClick();
    void ScansionaClick();

    // The close query: refused while a scan runs, which is then asked to stop.
    bool VerificaChiusura();

    void reject() override;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void Disponi();
    int IndiceSelezionato() const;
    void Scansiona(const std::string& cartella);
};

// Shows the archive window for the kind and returns the chosen file, "" when none was chosen.
std::string ScegliBranoDaArchivio(QWidget* proprietario, TFormatoArchivio formato);
