#pragma once
#include <string>

#include "settings/famiglie_banchi.h"

class QDialog;
class QStyleOptionViewItem;
class QTableWidget;

// The family SoundFont dialog: one .sfz and one .sf2 per instrument family, edited in a grid
// of 23 rows (row 0 headings, row f + 1 family f; column 1 SFZ, column 2 SF2) and stored in
// the global settings file only by Save. Modal, on the GUI thread.
class TDlgSFFamiglie {
public:
    explicit TDlgSFFamiglie(const std::string& percorsoIni);
    virtual ~TDlgSFFamiglie();
    TDlgSFFamiglie(const TDlgSFFamiglie&) = delete;
    TDlgSFFamiglie& operator=(const TDlgSFFamiglie&) = delete;

    // Shows the window modally; true when Save closed it.
    bool Esegui();

    void ScegliClick();
    void RimuoviClick();
    void AzzeraClick();
    void Sf2UnicoClick();
    void CercaSfzClick();
    void CercaSf2Click();
    void SalvaClick();
    void AnnullaClick();
    void GrigliaDblClick();
    void GrigliaClick();
    // The look of one cell before it is drawn: a filled path cell in black with a plain font,
    // the family's active one in bold.
    void GrigliaPrepareCanvas(int riga, int colonna, QStyleOptionViewItem& opzione) const;
    // The close query: no closing while a folder search runs.
    bool VerificaChiusuraRicerca() const;

    // The folder search of one column (.sfz into column 1, .sf2 into column 2): proposals
    // for the empty cells, a summary window and its log (dialogo_sf_famiglie_ricerca.cpp).
    void CercaCartella(const std::string& estensione, int colonna);
    void MostraRiepilogoRicerca(const std::string& titolo, const std::string& testo);

    QDialog* Finestra = nullptr;
    bool RicercaInCorso = false;
    QTableWidget* Griglia = nullptr;
    std::string PercorsoIni;
    TFamAttivoArray FamAttivo{};

private:
    void CreaGriglia();
    void CreaPulsanti();
    void CaricaTabella();
    std::string Cella(int riga, int colonna) const;
    void ImpostaCella(int riga, int colonna, const std::string& testo);
    bool RigaFamiglia() const;
    void Ridisegna();
};

// Runs the pending UI events once: the folder search's pump while banks are measured.
void PompaEventiRicercaSF();
