#pragma once
#include <QDialog>

#include <string>
#include <vector>

#include "pipeline/dialoghi_proposte.h"
#include "pipeline/proposte_brano.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class TFbrevinto;

// "Suggested audio rules for this song": the MIDI proposal's lines in a read-only memo,
// Accept (OK) and Reject (Cancel).
class TFormRegoleBrano : public QDialog {
public:
    TFormRegoleBrano(const std::vector<std::string>& righe, QWidget* genitore = nullptr);

    QLabel* lblSpiegazione;
    QPlainTextEdit* memoRegole;
    QPushButton* btnAccetta;
    QPushButton* btnRifiuta;
};

// "Audio rules suggested by the preview": one ticked box per rule (object name "cbRegola"
// followed by its letter), Accept (OK) and Reject (Cancel).
class TFormRegolePreascolto : public QDialog {
public:
    TFormRegolePreascolto(const std::vector<TVoceRegolaPreascolto>& voci, QWidget* genitore = nullptr);

    // The letters of the ticked boxes, in the order of the rules.
    std::string LettereScelte() const;

    QLabel* lblSpiegazione;
    std::vector<QCheckBox*> Caselle;
    QPushButton* btnAccetta;
    QPushButton* btnRifiuta;

private:
    std::vector<char> lettere_;
};

// The two dialogs of the widget set, modal over the active window; main installs them.
class DialoghiProposteQt final : public DialoghiProposte {
public:
    bool RegoleBrano(const std::vector<std::string>& righe) override;
    std::string RegolePreascolto(const std::vector<TVoceRegolaPreascolto>& voci) override;
};

// The Brevinto window as the proposals read it now; answering a proposal reloads the song
// version into the window.
TFinestraProposte FinestraProposte(TFbrevinto& finestra);

// The two proposals on the window's song (the main menu's commands and the studio preview
// call these).
void ProponiRegoleBranoFinestra(TFbrevinto& finestra, bool forza);
bool ProponiRegoleDaPreascoltoFinestra(TFbrevinto& finestra, bool interattivo);
