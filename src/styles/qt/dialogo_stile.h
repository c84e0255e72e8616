#pragma once
#include <QRect>

#include <string>

#include "styles/catalogo_stili.h"

class QDialog;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QSlider;

// The style dialog: one of the 16 styles with its description, the three levels, the
// intensity, and the way back to the source song for a styled version. Built in code at each
// call in the interface language of the moment, modal, freed when it closes.

// The handlers of one dialog; made and freed with it.
struct TDlgStile {
    QListWidget* Lista = nullptr;
    QPlainTextEdit* Descrizione = nullptr;
    QSlider* Barra = nullptr;
    QLabel* EtichettaIntensita = nullptr;
    QDialog* Finestra = nullptr;

    void ListaClick();
    void BarraChange();
    void ClickOk();
    void ClickAnnulla();
    void ClickOrig();
};

// The modal result that means back to the source song.
inline constexpr int kRisultatoTornaOriginale = 3;

// scelta is the starting state and, on asApplica, the user's choice; versioneStile shows the
// "Torna all'originale" button; nomeFile (without folder) is the song to be transformed.
// areaLavoro is the screen's work area the dialog must fit in (empty: the primary screen's).
TAzioneStile DialogoSceltaStile(TSceltaStile& scelta, bool versioneStile, const std::string& nomeFile,
                                const QRect& areaLavoro = QRect());
