#pragma once
#include <QGroupBox>
#include <string>

class QLabel;
class QSlider;

// The block of the "Inventa da audio" window that says how far the new arrangement may move
// from the song: a slider of four steps with their captions, the chosen step's name and
// description, and a warning on the last step, where the melody may be lost.
class TVariazioneInventa : public QGroupBox {
public:
    explicit TVariazioneInventa(QWidget* genitore);

    void AggiornaLingua();
    // The name, description and warning of the slider's step.
    void AggiornaVariazione();
    // How far the generation moves from the song: 0.2, 0.35 and 0.45 for the first three
    // steps, 0.6 for the last.
    double ValoreVariazione() const;
    // The step's word in a generation's file name.
    std::string TagVariazione() const;

    QSlider* FVariazione;
    QLabel* FLblScattoLeggera;
    QLabel* FLblScattoMedia;
    QLabel* FLblScattoAlta;
    QLabel* FLblScattoLibera;
    QLabel* FLblNomeVariazione;
    QLabel* FLblDescrVariazione;
    QLabel* FLblAvvisoLibera;
};
