#pragma once
#include <QWidget>
#include <string>

#include "lyrics/revisione_video.h"
#include "platform/dialoghi.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QTimer;
namespace platform {
class CampoFile;
class Pannello;
}  // namespace platform

// The Velisto window, which makes a karaoke video from an audio file, a picture and
// subtitles. One instance lives from the start of the program to its end.
class TFvelisto : public QWidget {
    Q_OBJECT
public:
    explicit TFvelisto(QWidget* genitore = nullptr);
    ~TFvelisto() override;

    // True while a video is being made.
    bool OperazioneInCorso() const { return InCorso; }
    void ImpostaOperazioneInCorso(bool inCorso) { InCorso = inCorso; }

    // The close query: refuses while busy and then shows the running-operations list.
    bool ChiusuraControllata();

    // Every caption of the window in the current language.
    void AggiornaTestiForm();

    // Loads a song with its same-name SRT and shows the window; refused while busy.
    void CaricaDaArchivio(const std::string& audio);

    // The review signature of the audio and SRT named in the fields now.
    std::string FirmaRevisione() const;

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
    QLabel* Label6;
    platform::CampoFile* f_mp3;
    platform::CampoFile* f_srt;
    platform::CampoFile* f_img;
    platform::Pannello* BtnAvviaVideo;
    QLabel* BtnAvviaVideoLbl;
    QLabel* LabelTempoRimanente;
    platform::Pannello* BtnScegliFont;
    QLabel* BtnScegliFontLbl;
    QLabel* LabelFontSelezionato;
    QProgressBar* ProgressBar1;
    QLineEdit* e_riga1;
    QLineEdit* e_riga2;
    platform::Pannello* BtnRivediTesti;
    platform::Pannello* BtnApriCartella;
    QLabel* LabelStileTesti;
    QComboBox* ComboStileTesti;
    QTimer* TimerAvvia;
    platform::FontScelto FontDialog1;

    bool InCorso = false;
    std::string PercorsoAudio, PercorsoSrt, PercorsoImmagine;
    std::string TitoloAuto1, TitoloAuto2;
    TRigheVideo RigheRevisione;
    std::string FirmaRevisioneSalvata;

    void BtnAvviaVideoClick();
    void BtnRivediTestiClick();
    void BtnScegliFontClick();
    void BtnApriCartellaClick();
    void ArchivioMediaClick();
    void FormDropFiles(const std::vector<std::string>& file);
    void f_mp3Change();
    void f_srtChange();
    void f_imgChange();
    void TimerAvviaTimer();
    void AggiornaPulsanteRevisione();

protected:
    void closeEvent(QCloseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void FormCreate();
    void CostruisciLayoutVideo();
    void AggiornaTestiLayoutVideo();
    void AggiornaTestiMenu();
    void CreaMenuPrincipale();
    void CaricaPreferenzeVideo();
    void SalvaPreferenzeVideo();
    std::string DescrizioneFont() const;
    void AiutoClick();

    QLabel* titoli_[3] = {nullptr, nullptr, nullptr};
    QAction* menuArchivio_ = nullptr;
    QMenu* menuBrani_ = nullptr;
    QMenu* menuAiuto_ = nullptr;
    QAction* menuGuida_ = nullptr;
    QAction* menuInformazioni_ = nullptr;
};

// The single instance, while it exists.
extern TFvelisto* FVelisto;
