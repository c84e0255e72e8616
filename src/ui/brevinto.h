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
#include "pipeline/esporta_midi.h"
#include "pipeline/lettore_preascolto.h"
#include "pipeline/stima_preascolto.h"
#include "pipeline/ottava_bassi.h"
#include "platform/processo.h"
#include "platform/qt/controlli.h"
#include "soundfonts/menu_sf_alternativi.h"
#include "styles/catalogo_stili.h"
#include "styles/qt/batteria_arrangiamento.h"
#include "ui/brevinto/pannello_canali.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QListWidget;
class QPainter;
class QProgressBar;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;

// The Brevinto window, the MIDI-to-audio tool. One instance lives from the start of the
// program to its end and is only shown and hidden. It owns its job state: the busy flag
// and the preview player with its clock.
class TFbrevinto : public QWidget {
    Q_OBJECT
public:
    explicit TFbrevinto(QWidget* genitore = nullptr);
    ~TFbrevinto() override;

    // True while "Crea File Audio" runs (InElaborazione); playback and previews do not
    // make the window busy.
    bool OperazioneInCorso() const { return Job.InElaborazione; }
    void ImpostaOperazioneInCorso(bool inCorso) { Job.InElaborazione = inCorso; }

    // The close query: refuses while busy and then shows the running-operations list.
    bool ChiusuraControllata();

    // Every caption of the window in the current language (brevinto_testi.cpp); a failing
    // step is logged in "cambio_lingua_errore.log" and rethrown.
    void AggiornaTestiForm();
    void AggiornaTestiFormInterno();
    // The captions of the run-time layout; nothing before the layout exists.
    void AggiornaTestiLayout();

    // The run-time layout (brevinto_layout.cpp): every size a design value scaled to fit the
    // work area given; built on the first call, only placed again on later ones.
    void ApplicaLayoutModerno(const QRect& areaLavoro);
    void AdattaLarghezzaFinestra(const QRect& areaLavoro);
    // The control's right edge in the client area's coordinates; 0 for none.
    int BordoDestroAssoluto(const QWidget* controllo) const;
    void TimerStatoTimer();
    // The idle status line, when shown, in the language now in force.
    void RitraduciStatoPronto();
    // The scale of the last layout and a design value through it.
    double ScalaLayout = 1.0;
    int S(double valore) const;
    bool LayoutApplicato = false;

    // Window settings and song versions (brevinto_impostazioni.cpp).
    void CaricaImpostazioni();
    void SalvaImpostazioni();
    void AggiornaComboBoxConfig();
    void cb_configsf2Change();
    bool CaricamentoImpostazioni = false;
    bool UsaVersioneBrano = false;
    std::string LeggiUltimaDir(const std::string& chiave) const;
    void ScriviUltimaDir(const std::string& chiave, const std::string& cartella) const;
    void MidiKarAcceptFileName(const std::string& nome);
    void Sf2AcceptFileName(const std::string& nome);
    void AvvisaIntonazioneBanco(const std::string& nome);

    // Main menu and window commands (brevinto_menu.cpp).
    void CreaMenuPrincipale();
    QAction* NuovaVoceMenuPrincipale(QMenu* genitore, int32_t tag);
    void AggiornaTestiMenuPrincipale();
    void MenuPrincipaleClick(int32_t tag);
    void ArchivioBraniClick();
    void BT_ApriCartellaMidiClick();
    void AiutoFormClick();
    void MostraInformazioni();
    void AggiornaNomeBrano();
    // The song archive and the About box are windows of the program's shell; the shell
    // installs them here. Unset, their commands are off.
    std::function<std::string(QWidget*)> HookArchivioBrani;
    std::function<void()> HookInformazioni;
    int32_t PresetOpzioniAttivo = 0;
    QMenuBar* MenuPrincipale = nullptr;
    std::array<QAction*, 14> VociMenuPrincipale{};
    QMenu* MenuBrani = nullptr;
    QMenu* MenuStrumenti = nullptr;
    QMenu* MenuPresetArrangiamenti = nullptr;
    QMenu* MenuPresetOpzioni = nullptr;
    QMenu* MenuAiuto = nullptr;
    QAction* ArchivioMenu = nullptr;  // the pop-up menu's archive item

    // The synced-lyrics panel (brevinto_testi_sync.cpp).
    void BT_TestiSyncClick();
    void MostraTestiSync(bool mostra);
    void CreaPannelloTestiSync();
    void CaricaTestiSync();
    void AggiornaTestiSync(double secondi);
    void AggiornaColoreTestiSync();
    void LB_TestiSyncDrawItem(QPainter& p, const QRect& rettangolo, int indice) const;
    void MostraAvvisoTestiSync(const std::string& italiano, const std::string& inglese);
    // The second of the played WAV as the player's clock counts it.
    double PosizioneRiproduzione() const;
    QWidget* PannelloTestiSync = nullptr;
    QLabel* TitoloTestiSync = nullptr;
    QListWidget* LB_TestiSync = nullptr;
    std::vector<double> InizioRigheTestiSync;
    std::vector<std::string> TestiRigheSync;
    int32_t RigaTestiSync = -1;
    std::string BranoTestiSync;  // the song whose lines are loaded; "" none
    QString StileTestiSyncNormale;  // the button's look while the panel is hidden

    // The channel panel's commands other modules call on the window.
    bool SfCanaleBloccatoMotoreZero() { return P_sf2->SfCanaleBloccatoMotoreZero(); }
    bool AggiornaInfoTracceGriglia(TTestiGriglia& griglia) { return P_sf2->AggiornaInfoTracceGriglia(griglia); }
    void sg_canaliConfigMouseDown(int riga) { P_sf2->sg_canaliConfigMouseDown(riga); }
    void PopolaMenuSFAlternativi() { P_sf2->PopolaMenuSFAlternativi(); }
    void SFAlternativoClick(const QAction* mittente) { P_sf2->SFAlternativoClick(mittente); }
    void SFCercaClick() { P_sf2->SFCercaClick(); }
    void SFCercaDblClick(QDialog& finestra, const QListWidget& lista) { P_sf2->SFCercaDblClick(finestra, lista); }
    // Each time the window becomes active: the channel panel opened, its buttons placed.
    void FormActivate();
    // The screen's work area the window fits into.
    QRect AreaDiLavoro() const;

    // The change handler of the file fields: a new song loads its SoundFont, its default song
    // options, the audio-rule proposal and its channel grid.
    void FileNameEditChange(QObject* mittente);
    // The song version's SoundFont into f_sf2 (missing banks looked for again).
    void CaricaConfigurazioneSidecar();

    // Closing only hides the window, after stopping the preview player.
    void FormClose();

    // "Crea File Audio" on the song and SoundFont of the two file fields.
    void bt_creafileaudioClick();
    // "Pre-Ascolta" (brevinto_preascolto.cpp): the song previewed as the export would make it.
    void bt_preascoltaClick();
    // The Stop button: asks the running job to stop, stops playback and resets the clock.
    void bt_stoppreascoltaClick();
    // "Esporta MIDI corretto" (brevinto_esporta_midi.cpp): the song as the renderers play it,
    // beside the source; the options dialog lives in DialogoEsportaMidi while it is open.
    void bt_esportaMidiClick();
    void bt_exportMidiOkClick();
    void bt_exportMidiAnnullaClick();
    QDialog* DialogoEsportaMidi = nullptr;
    // True only around the export's measuring run of "Pre-Ascolta": no playback, no proposal.
    bool SoloMisuraExport = false;

    // The preview player (brevinto_lettore.cpp); the jobs play through FinestraLettore().
    TFinestraLettore FinestraLettore();
    void bt_indietro30Click();
    void bt_avanti30Click();
    void TimerTempoTimer();
    void AggiornaLabelTempo();
    void SeekPreview(int32_t secondi);
    void ForzaTerminazioneProcesso();
    // Stops playback, then starts "Pre-Ascolta" again through HookPreascolta.
    void RilanciaPreascoltoAuto(int64_t dati);
    // Places RilanciaPreascoltoAuto(0) on the event loop's queue.
    void AccodaRilancioPreascolto();
    // The studio preview's status suffix, turning Label10 red while banks are missing; the
    // job code reaches Label10's colour through ColoreStatoLabel10.
    std::string TestoAvanzamentoPreascolto();
    TColoreStato ColoreStatoLabel10();
    // What the queued restart starts: bt_preascoltaClick (tests put an observer here).
    std::function<void()> HookPreascolta;
    // The synced lyrics at a second of the played WAV; nothing while unset.
    std::function<void(double)> HookTestiSync;
    // Inputs off while a job runs, on again when it ends; the stop button stays usable.
    void AggiornaStato(bool occupato);
    // Dropped files: songs go into the MIDI field, banks into the SoundFont field.
    void FormDropFiles(const std::vector<std::string>& files);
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
    // Before every job: the grid's track information refreshed for the selected engine.
    void AllineaGrigliaAlMotore();
    // Keeps the bass channels' grid octave above C2 for the chosen key; the second form takes
    // the song's channel analysis already made.
    void AllineaOttavaBassi();
    void AllineaOttavaBassi(const TCanaliInfoArray& info);
    // The arrangement check of a styled song into its log (brevinto_stile.cpp).
    void ControllaStileNelLog();
    // The style commands (brevinto_scelta_stile.cpp): the style dialog of the loaded song, and
    // the styled version of a source song made, registered and loaded.
    void bt_sceltaStileClick();
    void ApplicaStileSuBrano(const std::string& sorgente, const TSceltaStile& scelta, bool mostraMessaggio);
    // Arrangement and option presets (brevinto_preset.cpp); the menu items carry the style
    // index and the option preset as their tags.
    void MenuArrangiamentiClick(int32_t tag);
    void ApplicaImpostazioniGenere(int32_t genere, bool ballad);
    void PresetOpzMenuClick(int32_t tag);
    void ApplicaPresetOpzioni(int32_t preset);
    void AzzeraSegnoPreset();
    // The note of the last genre preset, shown at the end of the style result message.
    std::string NotaPreset;
    // The drum-kit combo refilled in the current language (SFZ kits only with engine 2).
    void AllineaComboBatteria();
    void PopolaKitBatteria(bool inglese);
    void cb_drumkitChange();
    // The engine change of a click runs after the click has been processed.
    void RadioGroupMotoreClick(bool daClic);
    void ApplicaCambioMotore();
    // The probes of the song's first tuning check, measured ahead for the song, bank and
    // engine the window shows now (stopped when they no longer fit).
    void AnticipaSondeDelBrano();
    // The input controls as the preview signature reads them.
    TControlliFirma ControlliFirma() const;
    // The single-channel preview of the grid's selected row (brevinto_canale.cpp).
    void PreascoltaSingoloCanale();
    void bt_preascoltacanaleClick();
    // The options window for the current song (brevinto_opzioni.cpp); its result 100 starts a preview.
    void bt_opzioniClick();
    void BT_CorrFamiglieMainClick();
    // The options changed while a job or playback ran: the grid's track information is
    // refreshed by the engine alignment before the next job.
    bool InfoGrigliaDaAggiornare = false;

    // The preview windows (brevinto_finestre.cpp): cb_finestra refilled for the current song,
    // the user's choice remembered per song, the quick preview of a chosen window and the
    // reset of the song's own options. mediane: see FinestrePreascolto.
    void AggiornaFinestrePreascolto(TMedianeMidi* mediane = nullptr);
    void FinestraPreascoltoMouseDown();
    void FinestraPreascoltoChange();
    bool FinestraPreascoltoScelta(int32_t& indice, double& inizio, double& durata);
    void AnteprimaRapidaFinestra(int32_t indice, double inizio, double durata);
    void AzzeraOpzioniBrano();
    bool RicostruzioneFinestre = false;  // the combo is being refilled: changes are not the user's
    std::string FinestraSceltaMidi;      // the song of the user's last choice
    int32_t FinestraSceltaIndice = -1;   // that choice, -1 for none
    int32_t FinestraSceltaVoci = 0;      // the combo's item count when it was made

    // The job state shared by the window's jobs (busy, playing and cancel flags, the player).
    TStatoJobBrevinto Job;
    std::string PercorsoIni;
    // Full paths behind cb_riverberoIR; entries 0 and 1 (no reverb, algorithmic) are empty.
    std::vector<std::string> ListaIR;
    // While the window is being built the bass alignment shows no dialog.
    bool InCreazione = true;

    platform::CampoFile* f_midikar;
    QLabel* Label1;
    platform::CampoFile* f_sf2;
    QLabel* Label3;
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
    // The channel panel with the grid (object name "P_sf2").
    TPannelloCanali* P_sf2;
    QPushButton* bt_preascolta = nullptr;
    QPushButton* bt_creafileaudio;
    QPushButton* bt_stoppreascolta;
    QPushButton* bt_indietro30 = nullptr;
    QPushButton* bt_avanti30 = nullptr;
    QLabel* l_tempo = nullptr;
    QTimer* TimerTempo = nullptr;
    QProgressBar* ProgressBar1;
    QLabel* Label10;
    platform::ComboAdattata* cb_finestra = nullptr;  // its "Tag" property holds the number of window items
    QMenu* PopupMenu1;
    QAction* AiutoMenu;

    // The captions of the sections and controls, the header and the channel panel.
    QLabel* Label2 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* LabelDrumKit = nullptr;
    QLabel* LabelSottotitolo = nullptr;
    QLabel* LabelNomeBrano = nullptr;
    std::array<QLabel*, 5> TitoliSezione{};
    QComboBox* cb_configsf2 = nullptr;
    QWidget* Cliente = nullptr;  // the client area under the menu bar
    QPushButton* bt_opzioni = nullptr;
    QPushButton* bt_configcanali = nullptr;
    QPushButton* bt_sceltaStile = nullptr;
    QPushButton* bt_apriCartellaMidi = nullptr;
    QPushButton* bt_testiSync = nullptr;
    QPushButton* bt_regoleAudio = nullptr;
    QPushButton* bt_esportaMidi = nullptr;
    QLabel* bt_preascoltaLbl = nullptr;
    QLabel* bt_stoppreascoltaLbl = nullptr;
    QLabel* bt_creafileaudioLbl = nullptr;
    QTimer* TimerStato = nullptr;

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
    void AiutoClick();
    void CreaControlliBatteria();
    void CreaControlliLettore();
    void CreaControlliPreascolto();
    // The controls as the jobs read them at their start; the grid is the caller's copy.
    TControlliCreaFile ControlliJob(const TTestiGriglia& griglia) const;
    void CreaControlliFinestre();
    void CreaEtichette();
    void CreaPulsantiFinestra();
    void CreaElementiLayout();
    void PosizionaIntestazione();
    int PosizionaSezioniSinistra();
    void PosizionaBarraAzioni(int fondo);
    void PosizionaPannelloCanali(int fondo);
    void ComboRiverberoNellaLingua();
    void ImpostaCartelleIniziali();
    void CaricaImpostazioniSalvate();
    void AvvisaMidiIlleggibile(bool analizzato);
    // The export's four choices from its dialog; false when it was not confirmed.
    bool ChiediSceltaEsportaMidi(TSceltaEsportaMidi& scelta);
    // The balance of the preview cache under the current signature (BilanciamentoDaCache).
    bool BilanciamentoDaCache(const std::string& midi, TBilanciamentoEsporta& bilancio);
    std::vector<QWidget*> cardLayout_;

    TMemoriaOttavaBassi memoriaBassi_;
    std::string firmaControlloStile_;  // the last combination the arrangement check examined
    TMemoriaBatteriaArrangiamento memoriaBatteria_;
    std::vector<std::string> kitSfz_;  // behind the drum-kit items from kPrimaVoceKitSfz on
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
