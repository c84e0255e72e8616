#pragma once
#include <QStringList>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "platform/qt/controlli.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class TFormInventaAudio;
class TFormTrasformaAudioMidi;

// The launcher, the suite's main window: a slim header with the logo, the product's name, the
// language box and the update link, and five tool cards that open the tool windows. It takes
// the MIDI/KAR files handed to the program and passes them to the Brevinto window, chooses
// the interface language at every start and re-texts the permanent windows when the user
// changes it. Closing it ends the program, unless a tool is still working.
class TFaccesso : public QWidget {
    Q_OBJECT
public:
    // The creation handler runs here; it ends the process when an outside program is missing.
    explicit TFaccesso(const QStringList& argomenti);
    ~TFaccesso() override;

    // A received MIDI/KAR file waiting for the Brevinto window; "" when none.
    std::string PercorsoMidiRicevuto;
    bool LauncherMostrato = false;

    QMenu* PopupAccesso;
    QAction* AiutoForm;
    QAction* FontiAI;
    QComboBox* cb_lingua;
    QLabel* LinkAggiornamenti = nullptr;

    // The five cards (index = card number) and the parts that change with the language or
    // the mouse.
    std::array<platform::Pannello*, 5> SchedeAccesso{};
    std::array<platform::Forma*, 5> BordiSchede{};
    std::array<QLabel*, 5> TitoliSchede{};
    std::array<QLabel*, 5> DescrizioniSchede{};

    void FormShow();
    void FormActivate();
    void OnLinguaChanged();
    void AggiornaTestiForm();
    void TestiSchedeAccesso();
    void CostruisciLayoutAccesso();

    // Files dropped on the launcher or passed on by a second start, in the order given.
    void ApplicazioneFileRicevuti(const std::vector<std::string>& nomi);
    void ApriMidiRicevuto();

    void PosizionaModuloCentro(QWidget* finestra, int dx, int dy);

    void bt_brevintoClick();
    void bt_audioMidiClick();
    void bt_inventaAudioClick();
    void bt_dalventotxtClick();
    void bt_creamp4Click();
    void TrasformaAudioMidiChiuso(QWidget* mittente);
    void InventaAudioChiuso(QWidget* mittente);

    void CardEnter(QWidget* mittente);
    void CardLeave();

    void AiutoFormClick();
    void FontiAIClick();
    void LinkAggiornamentiClick();

    // The close query: true when no tool window is busy; otherwise the list is shown.
    bool ChiusuraControllata();
    // Closes the tool windows; the launcher is then freed, which ends the event loop.
    void FormClose();

    // The running version; "1.0.4.0" when it cannot be read.
    std::string OttieniVersioneApp() const;

protected:
    void showEvent(QShowEvent* evento) override;
    void closeEvent(QCloseEvent* evento) override;
    void contextMenuEvent(QContextMenuEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    void FormCreate(const QStringList& argomenti);
    void ScegliLinguaAvvio();
    void CostruisciScheda(int indice);

    bool layoutAccessoCostruito_ = false;
};

// The launcher and the two windows made on demand, while they exist.
extern TFaccesso* FAccesso;
extern TFormTrasformaAudioMidi* FTrasformaAudioMidi;
extern TFormInventaAudio* FInventaAudio;
