/*
 * Builds the window's menu bar and carries out its commands. Items are made without text and get
 * it from AggiornaTestiMenuPrincipale, which can run again after a language change. A command's
 * tag ties together its caption in kVociMenu, its action in VociMenuPrincipale and its case in
 * MenuPrincipaleClick, while style and option preset items get their captions by position in the
 * menu. Commands that need the current song read its path from f_midikar when clicked; choosing
 * another song and the log clean-up first check for running work.
 */
#include "ui/brevinto/menu_principale.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>

#include <filesystem>

#include "pipeline/lettore_preascolto.h"
#include "platform/dialoghi.h"
#include "platform/file_ini.h"
#include "platform/qt/chiamate_accodate.h"
#include "platform/qt/controlli.h"
#include "platform/testo_ascii.h"
#include "services/aiuto.h"
#include "services/apri_cartella.h"
#include "services/lingua.h"
#include "services/lingua_avvio.h"
#include "services/operazioni_in_corso.h"
#include "services/pulizia_scarti.h"
#include "styles/catalogo_stili.h"
#include "ui/brevinto.h"
#include "ui/brevinto/barra_lettore.h"
#include "ui/intonazione_banchi_ui.h"
#include "ui/proposte_finestra.h"

namespace fs = std::filesystem;

namespace {

struct TVoceMenu {
    const char* italiano;
    const char* inglese;
};

// The captions of tags 1..13; index 0 is unused.
const TVoceMenu kVociMenu[14] = {
    {"", ""},
    {"Archivio Brani Midi...", "MIDI song archive..."},
    {"Apri cartella del MIDI", "Open MIDI folder"},
    {"Opzioni Generali...", "General options..."},
    {"Regole audio...", "Audio rules..."},
    {"Personalizza / torna all'originale...", "Customize / back to original..."},
    {"Aiuto", "Help"},
    {"Informazioni su Tobrisa...", "About Tobrisa..."},
    {"Riproponi regole audio del brano...", "Suggest audio rules again..."},
    {"Regole audio dai livelli del preascolto...", "Audio rules from the preview levels..."},
    {"Azzera tutte le opzioni e ricalibra...", "Reset all options and recalibrate..."},
    {"Elimina log e file temporanei di questo brano...", "Delete logs and temporary files of this song..."},
    {"Elimina log e file temporanei in una cartella...", "Delete logs and temporary files in a folder..."},
    {"Intonazione banchi (una tantum)...", "Soundbank tuning check (one-time)..."}};

// The index here is tag - 1, because AggiornaTestiMenuPrincipale fills the menu by position: the
// item with tag 2 shows the second entry.
const TVoceMenu kPresetOpzioni[3] = {
    {"Nessuna opzione", "No options"}, {"Brani lenti", "Slow songs"}, {"Brani veloci", "Fast songs"}};

// The language is chosen at the moment of the call, so captions already set keep the old one until
// they are set again.
QString Testo(const TVoceMenu& voce) { return QString::fromStdString(TestoLingua(voce.italiano, voce.inglese)); }

}  // namespace

TMenuBrevinto::TMenuBrevinto(TFbrevinto& finestra) : QObject(&finestra), finestra_(finestra) {
    setObjectName(QStringLiteral("MenuBrevinto"));
}

// A tag belongs to one item: a second item with the same tag would take its slot in
// VociMenuPrincipale and leave the first without a caption. The range check keeps other tags out
// of the 14-slot array.
QAction* TMenuBrevinto::NuovaVoceMenuPrincipale(QMenu* genitore, int32_t tag) {
    auto* voce = genitore->addAction(QString());
    voce->setData(tag);
    connect(voce, &QAction::triggered, this, platform::Protetto([this, tag] { MenuPrincipaleClick(tag); }));
    if (tag >= 1 && tag <= 13) VociMenuPrincipale[tag] = voce;
    return voce;
}

void TMenuBrevinto::CreaMenuPrincipale() {
    if (MenuPrincipale) return;
    MenuPrincipale = new QMenuBar(&finestra_);
    MenuPrincipale->setObjectName(QStringLiteral("MenuPrincipale"));
    MenuBrani = MenuPrincipale->addMenu(QString());
    for (int32_t tag : {1, 2}) NuovaVoceMenuPrincipale(MenuBrani, tag);
    MenuStrumenti = MenuPrincipale->addMenu(QString());
    // The list gives the display order, which is independent of the numbering: 13 stands before
    // 11. Renumbering a tag means changing kVociMenu and the switch as well.
    for (int32_t tag : {3, 4, 8, 9, 10, 13}) NuovaVoceMenuPrincipale(MenuStrumenti, tag);
    MenuStrumenti->addSeparator();
    for (int32_t tag : {11, 12}) NuovaVoceMenuPrincipale(MenuStrumenti, tag);
    MenuPresetArrangiamenti = MenuPrincipale->addMenu(QString());
    // The styles must be the first kNumeroStili actions of this menu, since their captions are set
    // by index; the separator and tag 5 therefore follow them.
    for (int32_t stile = 0; stile < kNumeroStili; ++stile) {
        QAction* voce = MenuPresetArrangiamenti->addAction(QString());
        voce->setData(stile);
        connect(voce, &QAction::triggered, this, platform::Protetto([this, stile] { MenuArrangiamentiClick(stile); }));
    }
    MenuPresetArrangiamenti->addSeparator();
    NuovaVoceMenuPrincipale(MenuPresetArrangiamenti, 5);
    MenuPresetOpzioni = MenuPrincipale->addMenu(QString());
    auto* gruppo = new QActionGroup(MenuPresetOpzioni);
    // No option preset may be checked once the settings stop matching it.
    gruppo->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // A settings file that fails to read must not stop the menu from being built, so the exception
    // ends in 0. A stored number outside 1..3 leaves the presets unchecked too.
    try {
        PresetOpzioniAttivo = platform::FileIni(finestra_.PercorsoIni).ReadInteger("Preset", "AttivoOpzioni", 0);
    } catch (const std::exception&) {
        PresetOpzioniAttivo = 0;
    }
    for (int32_t tag = 1; tag <= 3; ++tag) {
        QAction* voce = MenuPresetOpzioni->addAction(QString());
        voce->setData(tag);
        voce->setCheckable(true);
        // setChecked emits toggled but not triggered, so restoring the mark does not run
        // PresetOpzMenuClick.
        voce->setChecked(tag == PresetOpzioniAttivo);
        connect(voce, &QAction::triggered, this, platform::Protetto([this, tag] { PresetOpzMenuClick(tag); }));
        gruppo->addAction(voce);
    }
    MenuAiuto = MenuPrincipale->addMenu(QString());
    for (int32_t tag : {6, 7}) NuovaVoceMenuPrincipale(MenuAiuto, tag);
    AggiornaTestiMenuPrincipale();
}

void TMenuBrevinto::AggiornaTestiMenuPrincipale() {
    if (!MenuPrincipale) return;
    MenuBrani->setTitle(QString::fromStdString(TestoLingua("Brani", "Songs")));
    MenuStrumenti->setTitle(QString::fromStdString(TestoLingua("Strumenti", "Tools")));
    MenuPresetArrangiamenti->setTitle(
        QString::fromStdString(TestoLingua("Preset Arrangiamenti", "Arrangement presets")));
    MenuPresetOpzioni->setTitle(QString::fromStdString(TestoLingua("Preset Opzioni", "Option presets")));
    MenuAiuto->setTitle(QStringLiteral("?"));
    for (int32_t tag = 1; tag <= 13; ++tag)
        if (VociMenuPrincipale[tag]) VociMenuPrincipale[tag]->setText(Testo(kVociMenu[tag]));
    const auto stili = MenuPresetArrangiamenti->actions();
    // actions() also returns the separator and the tag 5 item; the kNumeroStili bound stops before
    // them.
    for (int i = 0; i < stili.size() && i < kNumeroStili; ++i)
        stili[i]->setText(platform::CaptionLetterale(NomeStileGenere(i)));
    const auto preset = MenuPresetOpzioni->actions();
    for (int i = 0; i < preset.size() && i < 3; ++i) preset[i]->setText(Testo(kPresetOpzioni[i]));
    // ArchivioMenu may be null; when present it repeats the caption of tag 1.
    if (finestra_.ArchivioMenu) finestra_.ArchivioMenu->setText(Testo(kVociMenu[1]));
}

void TMenuBrevinto::MenuPrincipaleClick(int32_t tag) {
    const bool en = GetLanguage() == langEN;
    switch (tag) {
        case 1:
            ArchivioBraniClick();
            break;
        case 2:
            BT_ApriCartellaMidiClick();
            break;
        case 3:
            finestra_.bt_opzioniClick();
            break;
        case 4:
            finestra_.BT_CorrFamiglieMainClick();
            break;
        case 5:
            finestra_.Stile->bt_sceltaStileClick();
            break;
        case 6:
            finestra_.AiutoFormClick();
            break;
        case 7:
            MostraInformazioni();
            break;
        case 8:
            ProponiRegoleBranoFinestra(finestra_, true);
            break;
        case 9:
            if (ProponiRegoleDaPreascoltoFinestra(finestra_, true)) finestra_.Lettore->RilanciaPreascoltoAuto(0);
            break;
        case 10:
            finestra_.Finestre->AzzeraOpzioniBrano();
            break;
        case 11:
            // The clean-up is not started while an operation runs; the user gets a notice instead.
            // Tag 12 follows the same rule.
            if (finestra_.OperazioneInCorso())
                AvvisaOperazioneInCorso();
            else
                PulisciLogBranoCorrente(finestra_.f_midikar->FileName(), en);
            break;
        case 12:
            if (finestra_.OperazioneInCorso()) {
                AvvisaOperazioneInCorso();
            } else {
                const std::string midi = finestra_.f_midikar->FileName();
                // The path is made absolute first because a bare name such as aria.mid has an
                // empty parent path. With no song loaded an empty string is passed.
                PulisciLogInCartella(TestoVuoto(midi) ? std::string() : fs::absolute(midi).parent_path().string(), en);
            }
            break;
        case 13:
            ControllaIntonazioneBanchi();
            break;
        default:
            break;
    }
}

void TMenuBrevinto::ArchivioBraniClick() {
    if (finestra_.Job.InElaborazione) {
        platform::MostraMessaggio("Attendi il termine dell'operazione in corso.");
        return;
    }
    // Playback is stopped rather than refused. The flag is then read again, and if playback is
    // still going when bt_stoppreascoltaClick returns, the song is not changed.
    if (finestra_.Job.InRiproduzione) {
        finestra_.bt_stoppreascoltaClick();
        if (finestra_.Job.InRiproduzione) {
            platform::MostraMessaggio("Attendi il termine dell'operazione in corso.");
            return;
        }
    }
    // Calling an empty std::function would throw std::bad_function_call, so an unset hook ends the
    // command here.
    if (!HookArchivioBrani) return;
    const std::string scelto = HookArchivioBrani(&finestra_);
    // An empty result means no choice was made, and the current song stays.
    if (scelto.empty()) return;
    finestra_.f_midikar->ImpostaFileName(scelto);
    // Runs after the field holds the new path, since the handler is given the field itself.
    finestra_.FileNameEditChange(finestra_.f_midikar);
}

void TMenuBrevinto::BT_ApriCartellaMidiClick() {
    const std::string midi = finestra_.f_midikar->FileName();
    if (TestoVuoto(midi)) {
        platform::MostraMessaggio(TestoLingua("Carica prima un file MIDI/KAR.", "Load a MIDI/KAR file first."));
        return;
    }
    const fs::path cartella = fs::absolute(midi).parent_path();
    std::error_code ec;
    // With the error_code overload a missing or unreadable folder counts as no folder and leads to
    // the message instead of an exception.
    if (fs::is_directory(cartella, ec))
        ApriCartellaFile(fs::absolute(midi).string(), true);
    else
        platform::MostraMessaggio("La cartella del MIDI non esiste piu':\n" + cartella.string());
}

void TMenuBrevinto::MostraInformazioni() {
    if (HookInformazioni) HookInformazioni();
}
