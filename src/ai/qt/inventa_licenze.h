#pragma once
#include <QDialog>

class QLabel;

namespace platform {
class Pannello;
}

// The modal dialog in which the user accepts or declines the terms of the AI models before
// the "Inventa da audio" window opens. Its texts follow the language at the time it is made.
class TFormInventaLicenze : public QDialog {
    Q_OBJECT
public:
    explicit TFormInventaLicenze(QWidget* proprietario = nullptr);

    QLabel* LblTitolo;
    QLabel* LblTesto;
    QLabel* FLinkStability;
    QLabel* FLinkGemma;
    QLabel* FLinkGemmaUso;
    QLabel* LblNotice;
    QLabel* LblNota;
    platform::Pannello* FBtnAccetto;
    platform::Pannello* FBtnRifiuto;

    void Accetta();
    void Rifiuta();
    // Open the licence pages named in the distribution settings; the dialog stays open.
    void ApriLinkStability();
    void ApriLinkGemma();
    void ApriLinkGemmaUso();

private:
    void ApplicaStile();
    void AggiornaLingua();
};

// True at once when the current terms are recorded as accepted; otherwise the dialog, true
// only when the user accepts (the acceptance is then recorded).
bool ChiediLicenzeInventa();
