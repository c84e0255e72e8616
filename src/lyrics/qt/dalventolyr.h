#pragma once
#include <QWidget>
#include <string>

#include "lyrics/righe_sync.h"
#include "platform/lettore_anteprima.h"

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QMenuBar;
class QTimer;
namespace platform {
class CampoFile;
class Pannello;
}  // namespace platform

// The Dalvento Lyrics window, which synchronises a lyrics text with an audio file by hand.
// One instance lives from the start of the program to its end.
class TFdalventolyr : public QWidget {
    Q_OBJECT
public:
    explicit TFdalventolyr(QWidget* genitore = nullptr);
    ~TFdalventolyr() override;

    // True while ffplay plays and rows are loaded.
    bool OperazioneInCorso();

    // The close query: refuses while busy and then shows the running-operations list.
    bool ChiusuraControllata();

    // Every caption of the window in the current language.
    void AggiornaTestiForm();

    // The audio and the timed rows of an LRC file (the hand-off of the AI window).
    void CaricaDaLrc(const std::string& audio, const std::string& lrc);
    // The audio with its same-name text.
    void CaricaDaArchivio(const std::string& audio);

    QMenu* PopupMenu1;
    QAction* ArchivioMenu;
    QAction* AiutoMenu;
    QMenuBar* MenuPrincipale = nullptr;
    QWidget* Contenuto;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    platform::CampoFile* f_mp3;
    platform::CampoFile* f_txt;
    QListWidget* lb_txt;
    platform::Pannello* Bt_play;
    QLabel* Bt_playLbl;
    platform::Pannello* Btn_stop;
    QLabel* Btn_stopLbl;
    platform::Pannello* btnExportSRT;
    QLabel* btnExportSRTLbl;
    platform::Pannello* btnExportLRC;
    QLabel* btnExportLRCLbl;
    QLabel* l_durata;
    QLabel* l_tattuale;
    QTimer* TimerSync;
    QTimer* TimerDurMp3;
    platform::LettoreAnteprima ProcessAudio;

    TRigheSync FRighe;
    int32_t FPrimaRigaFinestra = 0;
    double FDurataSec = 0;
    int64_t FOffsetMs = 0;

    void f_mp3Change();
    void f_txtChange();
    void FormDropFiles(const std::vector<std::string>& file);
    void Bt_playClick();
    void Btn_stopClick();
    void btnExportSRTClick();
    void btnExportLRCClick();
    // True when the key was taken (Space while playing).
    bool lb_txtKeyDown(int tasto);
    void lb_txtMouseUp();
    void TimerSyncTimer();
    void TimerDurMp3Timer();
    void AggiornaFinestra(int32_t prima);
    void ScrollaSeServe(int32_t i);
    int32_t RigheVisibiliAttuali() const;
    int64_t GetAudioPositionMilli() const;
    bool InRiproduzione();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void FormCreate();
    void CreaMenuPrincipale();
    void AggiornaTestiMenu();
    void AggiornaTitoliSezioni();
    void CostruisciLayoutDalvento();
    void CaricaRigheTesto(const std::string& percorso);
    void AggiornaRigaVisibile(int32_t i);
    int32_t RigaCorrente() const;
    void ArchivioMediaClick();
    void ApriCartellaMp3();
    void AiutoClick();

    bool avviata_ = false;
    QLabel* titoli_[4] = {nullptr, nullptr, nullptr, nullptr};
    QMenu* menuBrani_ = nullptr;
    QMenu* menuAiuto_ = nullptr;
    QAction* menuVoci_[4] = {nullptr, nullptr, nullptr, nullptr};
};

// The single instance, while it exists.
extern TFdalventolyr* FDalventolyr;
