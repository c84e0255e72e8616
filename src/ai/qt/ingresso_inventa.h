#pragma once
#include <QGroupBox>
#include <string>

class QLabel;
class QLineEdit;
namespace platform {
class Pannello;
}

// The input and output block of the "Inventa da audio" window: the song, the file the result
// is written to, their choose buttons and the button that opens the result's folder.
class TIngressoInventa : public QGroupBox {
public:
    explicit TIngressoInventa(QWidget* genitore);

    void AggiornaLingua();
    // The song's and the result's paths as typed, without surrounding blanks.
    std::string Audio() const;
    std::string Uscita() const;

    QLabel* LblAudio;
    QLineEdit* FAudioPath;
    platform::Pannello* FBtnScegli;
    QLabel* LblUscita;
    QLineEdit* FOutputPath;
    platform::Pannello* FBtnUscita;
    platform::Pannello* FApriCartella;
};
