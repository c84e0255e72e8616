#pragma once
#include <QObject>
#include <QRect>

#include <array>
#include <vector>

class QLabel;
class QTimer;
class QWidget;
class TFbrevinto;

// The Brevinto window's run-time layout: a header band, five numbered cards on the left, the
// channel panel on the right and the action bar at the bottom, every size a design value
// scaled so that the window fits the work area. It owns the client area, the captions it
// places and the status line's idle text.
class TLayoutFinestra : public QObject {
    Q_OBJECT
public:
    explicit TLayoutFinestra(TFbrevinto& finestra);

    // Built on the first call, only placed again on later ones.
    void ApplicaLayoutModerno(const QRect& areaLavoro);
    void AdattaLarghezzaFinestra(const QRect& areaLavoro);
    // The control's right edge in the client area's coordinates; 0 for none.
    int BordoDestroAssoluto(const QWidget* controllo) const;
    void TimerStatoTimer();
    // The idle status line, when shown, in the language now in force.
    void RitraduciStatoPronto();
    // The song-name label of the header.
    void AggiornaNomeBrano();
    // A design value through the scale of the last layout.
    int S(double valore) const;
    // The captions of the sections and controls and the header's logo; made with the
    // window's first controls.
    void CreaEtichette();

    double ScalaLayout = 1.0;
    bool LayoutApplicato = false;
    QWidget* Cliente = nullptr;  // the client area under the menu bar
    QLabel* LabelSottotitolo = nullptr;
    QLabel* LabelNomeBrano = nullptr;
    std::array<QLabel*, 5> TitoliSezione{};
    QTimer* TimerStato = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* LabelDrumKit = nullptr;

private:
    void CreaElementiLayout();
    void PosizionaIntestazione();
    int PosizionaSezioniSinistra();
    void PosizionaBarraAzioni(int fondo);
    void PosizionaPannelloCanali(int fondo);

    TFbrevinto& finestra_;
    std::vector<QWidget*> cardLayout_;
};
