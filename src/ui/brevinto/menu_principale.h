#pragma once
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;
class TFbrevinto;

// The Brevinto window's menu bar with its song and tool commands, and the arrangement and
// option presets it offers (preset.cpp). Items that carry a command have a tag 1..13 and one
// click handler dispatches on it.
class TMenuBrevinto : public QObject {
    Q_OBJECT
public:
    explicit TMenuBrevinto(TFbrevinto& finestra);

    // Made once; a second call does nothing while the menu bar exists.
    void CreaMenuPrincipale();
    QAction* NuovaVoceMenuPrincipale(QMenu* genitore, int32_t tag);
    void AggiornaTestiMenuPrincipale();
    void MenuPrincipaleClick(int32_t tag);
    void ArchivioBraniClick();
    void BT_ApriCartellaMidiClick();
    void MostraInformazioni();

    // Arrangement and option presets; the menu items carry the style index and the option
    // preset as their tags.
    void MenuArrangiamentiClick(int32_t tag);
    void ApplicaImpostazioniGenere(int32_t genere, bool ballad);
    void PresetOpzMenuClick(int32_t tag);
    void ApplicaPresetOpzioni(int32_t preset);
    void AzzeraSegnoPreset();

    // The song archive and the About box are windows of the program's shell; the shell
    // installs them here. Unset, their commands are off.
    std::function<std::string(QWidget*)> HookArchivioBrani;
    std::function<void()> HookInformazioni;
    // 0 none, 1..3 the active option preset (mirrored in the global settings file).
    int32_t PresetOpzioniAttivo = 0;
    // The note of the last genre preset, shown at the end of the style result message.
    std::string NotaPreset;
    QMenuBar* MenuPrincipale = nullptr;
    std::array<QAction*, 14> VociMenuPrincipale{};
    QMenu* MenuBrani = nullptr;
    QMenu* MenuStrumenti = nullptr;
    QMenu* MenuPresetArrangiamenti = nullptr;
    QMenu* MenuPresetOpzioni = nullptr;
    QMenu* MenuAiuto = nullptr;

private:
    TFbrevinto& finestra_;
};
