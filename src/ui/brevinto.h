#pragma once
#include <QColor>
#include <QRect>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/midi_taglio.h"
#include "pipeline/crea_file_audio.h"
#include "pipeline/stima_preascolto.h"
#include "platform/processo.h"
#include "platform/qt/controlli.h"
#include "soundfonts/menu_sf_alternativi.h"
#include "styles/catalogo_stili.h"
#include "ui/brevinto/barra_lettore.h"
#include "ui/brevinto/controlli_suono.h"
#include "ui/brevinto/esporta_midi_brano.h"
#include "ui/brevinto/finestre_brano.h"
#include "ui/brevinto/impostazioni_finestra.h"
#include "ui/brevinto/layout_finestra.h"
#include "ui/brevinto/menu_principale.h"
#include "ui/brevinto/pannello_canali.h"
#include "ui/brevinto/pulsanti_comando.h"
#include "ui/brevinto/stile_brano.h"
#include "ui/brevinto/testi_sincronizzati.h"

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QListWidget;
class QProgressBar;
class QPushButton;

// The Brevinto window, the MIDI-to-audio tool. One instance lives from the start of the
// program to its end and is only shown and hidden. It owns its job state (the busy flag and
// the preview player with its clock) and is made of sub-widgets in ui/brevinto/ that own
// their controls and state; the window keeps the file fields, the job buttons and the status
// line, and one-line forwards for the sub-widgets' commands other modules call.
class TFbrevinto : public QWidget {
    Q_OBJECT
public:
    explicit TFbrevinto(QWidget* genitore = nullptr);
    ~TFbrevinto() override;

    // True while "Crea File Audio" runs; playback and previews do not make the window busy.
    bool OperazioneInCorso() const { return Job.InElaborazione; }
    void ImpostaOperazioneInCorso(bool inCorso) { Job.InElaborazione = inCorso; }
    // The close query: refuses while busy and then shows the running-operations list.
    bool ChiusuraControllata();
    // Closing only hides the window, after stopping the preview player.
    void FormClose();
    // Each time the window becomes active: the channel panel opened, its buttons placed.
    void FormActivate();
    // Dropped files: songs go into the MIDI field, banks into the SoundFont field.
    void FormDropFiles(const std::vector<std::string>& files);
    // The screen's work area the window fits into.
    QRect AreaDiLavoro() const;
    void AiutoFormClick();

    // Every caption of the window in the current language (brevinto_testi.cpp); a failing
    // step is logged in "cambio_lingua_errore.log" and rethrown.
    void AggiornaTestiForm();
    void AggiornaTestiFormInterno();
    // The captions of the run-time layout, nothing before it exists; the reverb combo's items.
    void AggiornaTestiLayout();
    void ComboRiverberoNellaLingua();

    // The change handler of the file fields: a new song loads its SoundFont, its default song
    // options, the audio-rule proposal and its channel grid (brevinto_brano.cpp).
    void FileNameEditChange(QObject* mittente);
    // The song's first tuning probes, measured ahead for the song, bank and engine shown now.
    void AnticipaSondeDelBrano();

    // The jobs: "Crea File Audio", "Pre-Ascolta" (brevinto_preascolto.cpp) and the preview
    // of the grid's selected channel (brevinto_canale.cpp).
    void bt_creafileaudioClick();
    void bt_preascoltaClick();
    void PreascoltaSingoloCanale();
    void bt_preascoltacanaleClick();
    // Inputs off while a job runs, on again when it ends; the stop button stays usable.
    void AggiornaStato(bool occupato);
    // Before every job: the grid's track information refreshed for the selected engine.
    void AllineaGrigliaAlMotore();
    // The input controls as the preview signature reads them.
    TControlliFirma ControlliFirma() const;
    // The options window for the current song and the audio rules (brevinto_opzioni.cpp).
    void bt_opzioniClick();
    void BT_CorrFamiglieMainClick();
    // Options changed while a job ran: the engine alignment refreshes the grid's track texts.
    bool InfoGrigliaDaAggiornare = false;

    // The commands of the sub-widgets that other modules call on the window.
    int S(double valore) const { return Layout->S(valore); }
    void Sf2AcceptFileName(const std::string& nome) { Impostazioni->Sf2AcceptFileName(nome); }
    void CaricaTestiSync() { TestiSync->CaricaTestiSync(); }
    void AggiornaFinestrePreascolto(TMedianeMidi* mediane = nullptr) { Finestre->AggiornaFinestrePreascolto(mediane); }
    void bt_stoppreascoltaClick() { Lettore->bt_stoppreascoltaClick(); }
    void ForzaTerminazioneProcesso() { Lettore->ForzaTerminazioneProcesso(); }
    void bt_esportaMidiClick() { EsportaMidi->bt_esportaMidiClick(); }
    int32_t KitBatteriaScelto() const { return Suono->KitBatteriaScelto(); }
    bool BatteriaSenzaRiverberoScelta() const { return Suono->BatteriaSenzaRiverberoScelta(); }
    void AllineaComboBatteria() { Suono->AllineaComboBatteria(); }
    bool SfCanaleBloccatoMotoreZero() { return P_sf2->SfCanaleBloccatoMotoreZero(); }
    bool AggiornaInfoTracceGriglia(TTestiGriglia& griglia) { return P_sf2->AggiornaInfoTracceGriglia(griglia); }
    void sg_canaliConfigMouseDown(int riga) { P_sf2->sg_canaliConfigMouseDown(riga); }
    void PopolaMenuSFAlternativi() { P_sf2->PopolaMenuSFAlternativi(); }
    void SFAlternativoClick(const QAction* mittente) { P_sf2->SFAlternativoClick(mittente); }
    void SFCercaClick() { P_sf2->SFCercaClick(); }
    void SFCercaDblClick(QDialog& finestra, const QListWidget& lista) { P_sf2->SFCercaDblClick(finestra, lista); }

    // The job state shared by the window's jobs (busy, playing and cancel flags, the player).
    TStatoJobBrevinto Job;
    std::string PercorsoIni;
    // While the window is being built the bass alignment shows no dialog.
    bool InCreazione = true;

    platform::CampoFile* f_midikar;
    QLabel* Label1;
    platform::CampoFile* f_sf2;
    QLabel* Label3;
    TControlliSuono* Suono;  // the reverb, key, volume, drum, mute and engine controls
    TPannelloCanali* P_sf2;  // the channel panel with the grid
    QPushButton* bt_preascolta = nullptr;
    QPushButton* bt_creafileaudio;
    QPushButton* bt_stoppreascolta;
    TBarraLettore* Lettore = nullptr;               // the preview player's clock and seek buttons
    TTestiSincronizzati* TestiSync = nullptr;       // the synced-lyrics panel over the grid
    TMenuBrevinto* Menu = nullptr;                  // the menu bar and its presets
    TFinestreBrano* Finestre = nullptr;             // the preview windows of a long song
    TEsportaMidiBrano* EsportaMidi = nullptr;       // the corrected-MIDI export
    TStileBrano* Stile = nullptr;                   // the style commands of the loaded song
    TImpostazioniFinestra* Impostazioni = nullptr;  // the settings between runs, the song versions
    TLayoutFinestra* Layout = nullptr;              // the run-time layout and the captions it places
    TPulsantiComando* Pulsanti = nullptr;           // the command panels
    QProgressBar* ProgressBar1;
    QLabel* Label10;
    QMenu* PopupMenu1;
    QAction* AiutoMenu;
    QAction* ArchivioMenu = nullptr;  // the pop-up menu's archive item

protected:
    void showEvent(QShowEvent* evento) override;
    void changeEvent(QEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;

private:
    void FormCreate();
    void CreaControlli();
    void CreaControlliPreascolto();
    // The controls as the jobs read them at their start; the grid is the caller's copy.
    TControlliCreaFile ControlliJob(const TTestiGriglia& griglia) const;
    void AvvisaMidiIlleggibile(bool analizzato);
};

// The single instance, while it exists.
extern TFbrevinto* FBrevinto;

// The pressed colour of a panel colour: 30 % darker, or 35 % towards white when dark.
QColor ColorePremuto(const QColor& colore);
// The confirmation flash of a panel (light green, 1000 ms); a second one prolongs it.
void LampeggiaConferma(QPushButton* pannello);
bool LampeggioInCorso(const QPushButton* pannello);
// The value text of the channel volume: "100% (0 dB)", "50% (-6.0 dB)", "0% (-∞ dB)".
std::string TestoVolumeCanale(int32_t percento);

// One line, with the date and time, in the language switch's error log; never fails.
void ScriviLogCambioLingua(const std::string& testo);

// The UI yield of the window's jobs: processes the pending events once.
void PompaEventiUI();

// At the end of the program: stops the window's preview player and forgets the window.
void TerminaProcessiAllUscita();
