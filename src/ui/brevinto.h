#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pipeline/crea_file_audio.h"
#include "pipeline/lettore_preascolto.h"
#include "pipeline/stima_preascolto.h"
#include "pipeline/ottava_bassi.h"
#include "platform/processo.h"
#include "platform/qt/controlli.h"
#include "styles/qt/batteria_arrangiamento.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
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

    // Every caption of the window in the current language.
    void AggiornaTestiForm();

    // The change handler of the file fields: a new song loads its SoundFont, its default song
    // options, the audio-rule proposal and its channel grid.
    void FileNameEditChange(QObject* mittente);
    // The song version's SoundFont into f_sf2 (missing banks looked for again).
    void CaricaConfigurazioneSidecar();
    // The texts of sg_canaliConfig.
    TTestiGriglia TestiGriglia() const;

    // Closing only hides the window, after stopping the preview player.
    void FormClose();

    // "Crea File Audio" on the song and SoundFont of the two file fields.
    void bt_creafileaudioClick();
    // "Pre-Ascolta" (brevinto_preascolto.cpp): the song previewed as the export would make it.
    void bt_preascoltaClick();
    // The Stop button: asks the running job to stop, stops playback and resets the clock.
    void bt_stoppreascoltaClick();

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
    // Mirrors the two mute sliders into the grid's mute column.
    void SincronizzaMuteGrigliaDaSliders();
    // Keeps the bass channels' grid octave above C2 for the chosen key.
    void AllineaOttavaBassi();
    // The arrangement check of a styled song into its log (brevinto_stile.cpp).
    void ControllaStileNelLog();
    // The drum-kit combo refilled in the current language (SFZ kits only with engine 2).
    void AllineaComboBatteria();
    void PopolaKitBatteria(bool inglese);
    void cb_drumkitChange();
    // The engine change of a click runs after the click has been processed.
    void RadioGroupMotoreClick(bool daClic);
    void ApplicaCambioMotore();
    // The input controls as the preview signature reads them.
    TControlliFirma ControlliFirma() const;
    // The single-channel preview of the grid's selected row (brevinto_canale.cpp).
    void PreascoltaSingoloCanale();
    void bt_preascoltacanaleClick();
    // The options window for the current song (brevinto_opzioni.cpp); its result 100 starts a preview.
    void bt_opzioniClick();

    // The preview windows (brevinto_finestre.cpp): cb_finestra refilled for the current song,
    // the user's choice remembered per song, the quick preview of a chosen window and the
    // reset of the song's own options.
    void AggiornaFinestrePreascolto();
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
    // The grid row the per-row commands act on (1 = "Globale", channel c in row c + 2).
    int32_t RigaSelezionata = 1;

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
    QTableWidget* sg_canaliConfig;
    QPushButton* bt_preascolta = nullptr;
    QPushButton* bt_creafileaudio;
    QPushButton* bt_stoppreascolta;
    QPushButton* bt_indietro30 = nullptr;
    QPushButton* bt_avanti30 = nullptr;
    QLabel* l_tempo = nullptr;
    QPushButton* bt_preascoltacanale = nullptr;
    QTimer* TimerTempo = nullptr;
    QProgressBar* ProgressBar1;
    QLabel* Label10;
    QComboBox* cb_finestra = nullptr;  // its "Tag" property holds the number of window items
    QMenu* PopupMenu1;
    QAction* AiutoMenu;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    void dragEnterEvent(QDragEnterEvent* evento) override;
    void dropEvent(QDropEvent* evento) override;

private:
    void FormCreate();
    void CreaControlli();
    void AiutoClick();
    void MostraGriglia(const TTestiGriglia& griglia);
    void CreaControlliBatteria();
    void CreaControlliLettore();
    void CreaControlliPreascolto();
    // The controls as the jobs read them at their start; the grid is the caller's copy.
    TControlliCreaFile ControlliJob(const TTestiGriglia& griglia) const;
    void CreaControlliCanale();
    void CreaControlliFinestre();

    TMemoriaOttavaBassi memoriaBassi_;
    std::string firmaControlloStile_;  // the last combination the arrangement check examined
    TMemoriaBatteriaArrangiamento memoriaBatteria_;
    std::vector<std::string> kitSfz_;  // behind the drum-kit items from kPrimaVoceKitSfz on
    int32_t motoreGriglia_ = -1;  // engine the grid was last adapted to; -1 forces the first
    int32_t mutoPrecedente_ = 0;
    int32_t muto2Precedente_ = 0;
};

// The single instance, while it exists.
extern TFbrevinto* FBrevinto;

// The UI yield of the window's jobs: processes the pending events once.
void PompaEventiUI();

// At the end of the program: stops the window's preview player and forgets the window.
void TerminaProcessiAllUscita();
