#pragma once
#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analisi_canali.h"
#include "pipeline/ottava_bassi.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSlider;
class TFbrevinto;

// The controls of the Brevinto window that shape every render of the song: the reverb combo,
// the transposition, the overall volume, the drum intensity, the drum kit with its reverb
// switch, the two muted channels and the synthesis engine. The controls are the window's
// children, placed by its layout; this object owns them and their value logic.
class TControlliSuono : public QObject {
    Q_OBJECT
public:
    explicit TControlliSuono(TFbrevinto& finestra);

    // Ranges, names, value labels and handlers; made with the window's first controls.
    void Prepara();

    // The item index of RadioGroupMotore, -1 when none is checked.
    int32_t IndiceMotore() const;
    // The kit program of the drum-kit combo (-1: the song's own kit).
    int32_t KitBatteriaScelto() const;
    // True when the drum reverb box is not ticked.
    bool BatteriaSenzaRiverberoScelta() const;
    void ImpostaKitBatteria(int32_t programma);
    // The value labels of the track bars.
    void AggiornaValoriTrackbar();
    // The reverb combo: usable only while idle, with the song's reverb on and not on engine 2.
    void AggiornaDisponibilitaIR(bool occupato);
    // Keeps the bass channels' grid octave above C2 for the chosen key; the second form takes
    // the song's channel analysis already made.
    void AllineaOttavaBassi();
    void AllineaOttavaBassi(const TCanaliInfoArray& info);
    // The drum-kit combo refilled in the current language (SFZ kits only with engine 2).
    void AllineaComboBatteria();
    void PopolaKitBatteria(bool inglese);
    void cb_drumkitChange();
    // The engine change of a click runs after the click has been processed.
    void RadioGroupMotoreClick(bool daClic);
    void ApplicaCambioMotore();

    // Full paths behind cb_riverberoIR; entries 0 and 1 (no reverb, algorithmic) are empty.
    std::vector<std::string> ListaIR;
    // The bass octaves the alignment has set; reset when another song is loaded.
    TMemoriaOttavaBassi MemoriaBassi;

    QComboBox* cb_riverberoIR;
    QSlider* tb_tonalita;
    QSlider* tb_drumintens;
    QSlider* tb_volume;
    QSlider* tb_chmute;
    QSlider* tb_chmute2ch;
    QLabel* lton;
    QLabel* ldrum;
    QLabel* lvol;
    QLabel* lmute;
    QLabel* lmute1;
    QComboBox* cb_drumkit;
    QCheckBox* cb_riverbatt;
    QGroupBox* RadioGroupMotore;

private:
    void CreaControlliBatteria();

    TFbrevinto& finestra_;
    std::vector<std::string> kitSfz_;  // behind the drum-kit items from kPrimaVoceKitSfz on
};
