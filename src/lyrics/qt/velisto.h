#pragma once
#include <QWidget>

class QAction;
class QMenu;

// The Velisto window, which makes a karaoke video from an audio file, a picture and
// subtitles. One instance lives from the start of the program to its end.
class TFvelisto : public QWidget {
    Q_OBJECT
public:
    explicit TFvelisto(QWidget* genitore = nullptr);
    ~TFvelisto() override;

    // True while a video is being made.
    bool OperazioneInCorso() const { return operazioneInCorso_; }
    void ImpostaOperazioneInCorso(bool inCorso) { operazioneInCorso_ = inCorso; }

    // The close query: refuses while busy and then shows the running-operations list.
    bool ChiusuraControllata();

    // Every caption of the window in the current language.
    void AggiornaTestiForm();

    QMenu* PopupMenu1;
    QAction* AiutoMenu;

protected:
    void closeEvent(QCloseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;

private:
    void FormCreate();
    void AiutoClick();

    bool operazioneInCorso_ = false;
};

// The single instance, while it exists.
extern TFvelisto* FVelisto;
