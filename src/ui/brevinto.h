#pragma once
#include <QWidget>

#include "platform/processo.h"
#include "platform/qt/controlli.h"

class QAction;
class QLabel;
class QMenu;

// The Brevinto window, the MIDI-to-audio tool. One instance lives from the start of the
// program to its end and is only shown and hidden. It owns its job state: the busy flag
// and the outside process it runs.
class TFbrevinto : public QWidget {
    Q_OBJECT
public:
    explicit TFbrevinto(QWidget* genitore = nullptr);
    ~TFbrevinto() override;

    // True while a conversion, an export or the preparation of a preview runs.
    bool OperazioneInCorso() const { return operazioneInCorso_; }
    void ImpostaOperazioneInCorso(bool inCorso) { operazioneInCorso_ = inCorso; }

    // The close query: refuses while busy and then shows the running-operations list.
    bool ChiusuraControllata();

    // Every caption of the window in the current language.
    void AggiornaTestiForm();

    // The change handler of f_midikar (the window loads the song named there).
    void FileNameEditChange(QObject* mittente);

    // Closing only hides the window, after stopping its outside process.
    void FormClose();

    // Stops the window's outside process when one runs.
    void FermaProcessoInCorso();

    // The outside process of the running job (at most one at a time).
    platform::Processo ProcessoInCorso;

    platform::CampoFile* f_midikar;
    QLabel* Label1;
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
extern TFbrevinto* FBrevinto;

// The UI yield of the window's jobs: processes the pending events once.
void PompaEventiUI();

// At the end of the program: stops any outside process the window started and forgets the
// window.
void TerminaProcessiAllUscita();
