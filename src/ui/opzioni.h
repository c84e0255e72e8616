#pragma once
#include <QDialog>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>

#include "settings/impostazioni_globali.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;

namespace platform {
class Pannello;
}

// The controls of the options window, built by CreaControlli and placed by the layout. The
// window inherits them, so that its callers and tests reach each one by its own name.
struct TControlliOpzioni {
    QCheckBox* CB_Umanizzazione;
    QCheckBox* CB_Riverbero;
    QCheckBox* CB_Chorus;
    QSlider* TB_SogliaMolla;
    QCheckBox* CB_AntiMolla;
    QCheckBox* CB_RespiroFiati;
    QCheckBox* CB_Raddoppio;
    QCheckBox* CB_ProteggiCanto;
    QCheckBox* CB_CoriInArchi;
    QCheckBox* CB_LivellaStrumenti;
    QCheckBox* CB_BilanciaVolumi;
    QCheckBox* CB_IntonaSfz;
    QCheckBox* CB_CorrezioneArmonica;
    QCheckBox* CB_CalibraSfz;
    QCheckBox* CB_AttaccoSfz;
    QCheckBox* CB_StereoWiden;
    QSlider* TB_StereoWiden;
    QCheckBox* CB_BassBoost;
    QSlider* TB_BassBoost;
    QCheckBox* CB_TrebleBoost;
    QSlider* TB_TrebleBoost;
    QCheckBox* CB_Valvola;
    QCheckBox* CB_BassiMulti;
    QCheckBox* CB_Mastering;
    QCheckBox* CB_SoloBrano;
    QLabel* LB_SogliaMolla;
    QLabel* LB_StereoWiden;
    QLabel* LB_BassBoost;
    QLabel* LB_TrebleBoost;
    QLabel* LB_StatoMastering;
    platform::Pannello* BT_SfFamiglie;
    platform::Pannello* BT_CalibraTutti;
    platform::Pannello* BT_CorrFamiglie;
    platform::Pannello* BT_AscoltaOpzioni;
    platform::Pannello* BT_SalvaOpzioni;
    platform::Pannello* BT_ChiudiOpzioni;
    QScrollArea* ScrollBox = nullptr;
};

// The options window of the Brevinto tool: the optional processing switched on and off, for
// the loaded song only or as the default of all songs. One instance lives from the start of
// the program to its end; the Brevinto window loads it and shows it modally. It closes with
// 1 (saved), 100 (saved, preview wanted) or 2 (closed, nothing saved).
class Tf_opzioni : public QDialog, public TControlliOpzioni {
    Q_OBJECT
public:
    explicit Tf_opzioni(QWidget* genitore = nullptr);
    // The layout fitted to a work area other than the screen's.
    Tf_opzioni(const QRect& areaLavoro, QWidget* genitore);
    ~Tf_opzioni() override;

    static constexpr int kSalvato = 1;
    static constexpr int kSalvatoEAscolta = 100;
    static constexpr int kChiuso = 2;

    // The window's captions in the current language, and the layout's once it exists; the
    // Brevinto window's language switch calls it.
    void AggiornaTestiForm();
    void AggiornaTestiLayoutOpz();

    // The controls from the settings (the song's, or the global ones); nothing while
    // FileIniGlobale is empty. Unreadable files throw std::runtime_error.
    void CaricaOpzioni();
    // The controls to disk; false, after telling the user why, when nothing could be written.
    bool SalvaSuDisco();

    void BT_SalvaOpzioniClick();
    void BT_AscoltaOpzioniClick();
    void BT_ChiudiOpzioniClick();
    void BT_CorrFamiglieClick();
    void BT_SfFamiglieClick();
    void BT_CalibraTuttiClick();

    void TB_SogliaMollaChange();
    void TB_StereoWidenChange();
    void TB_BassBoostChange();
    void TB_TrebleBoostChange();
    void CB_MasteringChange();
    // Multiband bass and bass boost exclude each other.
    void CB_BassiConflittoChange(QCheckBox* mittente);

    std::string FileIniGlobale;
    std::string FileMidiBrano;  // the loaded song, empty when none

    // Edited only through the "Regole audio" dialog.
    std::string CorrezioniFamiglia;
    std::string RegoleVolume;
    int32_t EcoFiati = 0;
    int32_t EcoSfasato = 0;
    bool RaddoppiSimultanei = true;
    bool LivelloPianoforti = true;

    QMenu* PopupMenu1;
    QAction* AiutoMenu;

protected:
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void FormCreate(const QRect& areaLavoro);
    void CreaControlli();
    void ApplicaLayoutOpzioni(const QRect& areaLavoro);
    void AiutoClick();
    // The option fields as the controls and held values stand.
    TImpostazioniGlobali OpzioniDaiControlli() const;
    void MostraOpzioni(const TImpostazioniGlobali& o);

    bool layoutCreato_ = false;
    bool inConflittoBassi_ = false;
};

// The single instance, while it exists.
extern Tf_opzioni* F_opzioni;

// What "Calibra tutti i banchi SFZ..." runs; the Brevinto window installs it, and the button
// does nothing while it is empty.
extern std::function<void()> OpzioniCalibraBanchiSfz;
