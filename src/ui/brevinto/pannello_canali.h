#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pipeline/griglia_canali.h"
#include "platform/qt/controlli.h"
#include "soundfonts/menu_sf_alternativi.h"

class QAction;
class QDialog;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QTableWidget;
class TFbrevinto;

// The channel panel of the Brevinto window (object name "P_sf2"): the channel grid with its
// pop-up menus, the bank line under it, the channel volume and octave, the family banks and
// the save and reset buttons. It owns the grid's selected row and unsaved-changes flag; the
// song, the banks of the file fields and the engine are the window's.
class TPannelloCanali : public platform::Pannello {
    Q_OBJECT
public:
    explicit TPannelloCanali(TFbrevinto& finestra);

    // The grid's shape, owner drawing and first texts; made with the window's first controls.
    void PreparaGriglia();
    // The panel's controls and the grid's pop-up menus.
    void CreaControlli();

    // The texts of sg_canaliConfig, and the grid rewritten from texts.
    TTestiGriglia TestiGriglia() const;
    void MostraGriglia(const TTestiGriglia& griglia);
    // Row heights and column widths fitted to the grid's client area.
    void AdattaDimensioniGrigliaCanali();

    // Panel commands (pannello_canali_comandi.cpp).
    bool SfCanaleBloccatoMotoreZero();
    void PulisciRigaCanaleClick();
    void bt_salvaConfigClick();
    void bt_annullaConfigClick();
    void bt_sfogliaConfigClick();
    void bt_tonpiuClick();
    void bt_tonmenoClick();
    void tb_volcanaleChange();
    void sg_canaliConfigSelectCell(int riga);
    void sg_canaliConfigDblClick(int riga, int colonna);
    void ToggleConfigCanali();
    void CentraPulsantiConfigCanali();
    void ResettaPersonalizzazioniCanali();
    void RipristinaSFCanaliClick();
    void AiutoSezioneCanaliClick();
    void MostraPercorsoSF(int riga);
    void ApriSelezioneSF2();
    // The grid's mute column from the two mute sliders of the window: set for the channels
    // they select, or mirrored from their last change.
    void MarcaCanaliMutiDaSliders();
    void SincronizzaMuteGrigliaDaSliders();

    // Family banks and the alternative-bank menu (pannello_canali_famiglie.cpp).
    // The grid's track information for the selected engine and the global settings file
    // (the family fill included); false when the song could not be read.
    bool AggiornaInfoTracceGriglia(TTestiGriglia& griglia);
    // The same from the song's channel analysis already made (letto: it succeeded), and its
    // medians when another pass has taken them.
    bool AggiornaInfoTracceGriglia(const TCanaliInfoArray& info, bool letto, TTestiGriglia& griglia,
                                   const TMedianeMidi* mediane = nullptr);
    // The right click on a grid row: the row selected, the family entries of the engine
    // shown, the alternative-bank submenu rebuilt.
    void sg_canaliConfigMouseDown(int riga);
    void PopolaMenuSFAlternativi();
    // The bank named by the sender's data (its full path) into the selected row.
    void SFAlternativoClick(const QAction* mittente);
    void SFCercaClick();
    void SFCercaDblClick(QDialog& finestra, const QListWidget& lista);
    void FamiglieGrigliaClick();
    void RiempiFamiglieGrigliaClick(int32_t tag);
    void UsaSFFamigliaClick(int32_t tag);

    // The grid row the per-row commands act on (1 = "Globale", channel c in row c + 2).
    int32_t RigaSelezionata = 1;
    // The grid holds changes the user has not saved.
    bool GrigliaModificata = false;
    // The engine the grid was last adapted to; -1 forces the first.
    int32_t MotoreGriglia = -1;
    // The mute sliders' positions at their last change, for mirroring the next one.
    int32_t MutoPrecedente = 0;
    int32_t Muto2Precedente = 0;

    QTableWidget* sg_canaliConfig;
    QLabel* Label13 = nullptr;
    QLabel* LabelInfoGriglia = nullptr;
    QPushButton* bt_preascoltacanale = nullptr;
    QSlider* tb_volcanale = nullptr;
    QLabel* l_volcanale = nullptr;
    QPushButton* bt_tonpiu = nullptr;
    QPushButton* bt_tonmeno = nullptr;
    QPushButton* bt_salvaConfig = nullptr;
    QPushButton* bt_annullaConfig = nullptr;
    QPushButton* bt_sfogliaConfig = nullptr;
    QPushButton* bt_famiglia = nullptr;
    // The panel's frame, a sibling of the panel in the window.
    QWidget* BordoPannello = nullptr;
    QMenu* PopupPannello = nullptr;
    QMenu* PopupGriglia = nullptr;
    QMenu* MenuSFAlternativi = nullptr;
    QAction* UsaSfzFamiglia = nullptr;  // tag 1 of the grid's pop-up menu
    QAction* UsaSf2Famiglia = nullptr;  // tag 2
    QMenu* PopupFamiglie = nullptr;     // the family panel's menu, made on first use

private:
    void CreaMenuGriglia();
    void SpostaOttava(int32_t passo);
    void AggiungiVociMenuSF(QMenu* menu, const TVoceMenuSF& voce);
    // The result window of the free-text search; the chosen path, "" when cancelled.
    std::string SceltaRisultatoCercaSF(const std::string& testo, const std::vector<std::string>& trovati);

    TFbrevinto& finestra_;
    TVoceMenuSF menuSF_;  // the alternative-bank submenu as last built
};
