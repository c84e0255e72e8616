#pragma once
#include <QWidget>

class QAction;
class QMenu;

// The Dalvento Lyrics window, which synchronises a lyrics text with an audio file by hand.
// One instance lives from the start of the program to its end.
class TFdalventolyr : public QWidget {
    Q_OBJECT
public:
    explicit TFdalventolyr(QWidget* genitore = nullptr);
    ~TFdalventolyr() override;

    // True while the window plays a song it is synchronising.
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
extern TFdalventolyr* FDalventolyr;
