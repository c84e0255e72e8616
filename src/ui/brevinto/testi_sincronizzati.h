#pragma once
#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPainter;
class QRect;
class QWidget;
class TFbrevinto;

// The synced-lyrics panel of the Brevinto window: the song's lyrics line by line over the
// channel grid, the line being sung highlighted as the preview plays. Its widgets are made
// when the panel is first shown; the button that shows it is the window's bt_testiSync.
class TTestiSincronizzati : public QObject {
    Q_OBJECT
public:
    explicit TTestiSincronizzati(TFbrevinto& finestra);

    void BT_TestiSyncClick();
    void MostraTestiSync(bool mostra);
    void CreaPannelloTestiSync();
    void CaricaTestiSync();
    void AggiornaTestiSync(double secondi);
    void AggiornaColoreTestiSync();
    void LB_TestiSyncDrawItem(QPainter& p, const QRect& rettangolo, int indice) const;
    void MostraAvvisoTestiSync(const std::string& italiano, const std::string& inglese);
    // True while the panel exists and is shown.
    bool Visibile() const;

    QWidget* PannelloTestiSync = nullptr;
    QLabel* TitoloTestiSync = nullptr;
    QListWidget* LB_TestiSync = nullptr;
    std::vector<double> InizioRigheTestiSync;
    std::vector<std::string> TestiRigheSync;
    int32_t RigaTestiSync = -1;
    std::string BranoTestiSync;     // the song whose lines are loaded; "" none
    QString StileTestiSyncNormale;  // the button's look while the panel is hidden

private:
    TFbrevinto& finestra_;
};
