#pragma once
#include <QGroupBox>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The style-hint block of the "Inventa da audio" window: a style from a list, a few words of
// the user's own, and whether the lyrics are transcribed too, in which language.
class TStileInventa : public QGroupBox {
public:
    // `trascriviCambiato` runs when the user ticks or clears the transcription box.
    TStileInventa(QWidget* genitore, std::function<void()> trascriviCambiato);

    void AggiornaLingua();
    // The transcription box as given, the language list only while the box is ticked too.
    void Abilita(bool abilitati);
    // The listed style's words, then the user's own ones after ", ".
    std::string PromptStile() const;
    // The listed style's word in a generation's file name ("" for no style).
    std::string TagStile() const;
    // The lyrics' language for the transcription: "auto", "it", "en", "es" or "fr".
    std::string CodiceLingua() const;

    QComboBox* FStileScelta;
    QLineEdit* FStile;
    QLabel* FLblAiutoStile;
    QCheckBox* FTrascriviTesto;
    QComboBox* FLinguaTesto;
};
