#pragma once
#include <cstdint>
#include <string>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;

// The one-time bank tuning tool of the Brevinto window: every .sf2 or .sfz bank of a folder
// is measured per instrument family into the bank tuning table, with a small progress window
// and a Stop button, the engine's log lines going to "intonazione_banchi_log.txt" in the log
// folder, and a report of the out-of-tolerance banks in the data folder.

// The progress window of one run.
class TIntBanchiUI {
public:
    TIntBanchiUI(const std::string& cartella, int32_t banchi, bool sfz);
    ~TIntBanchiUI();
    TIntBanchiUI(const TIntBanchiUI&) = delete;
    TIntBanchiUI& operator=(const TIntBanchiUI&) = delete;

    void ClickStop();

    bool Stop = false;
    QDialog* Form;
    QLabel* Messaggio;
    QLabel* Stato;
    QProgressBar* Barra;
    QPushButton* Pulsante;
};

// The running check's window; null while none runs.
extern TIntBanchiUI* IntBanchiInCorso;

// The menu action.
void ControllaIntonazioneBanchi();

// Appends "hh:mm:ss.zzz  " + the line to the tool log; errors are swallowed.
void LogIntonazioneBanchi(const std::string& riga);

// The progress callback of the measurement: false once Stop was pressed.
bool AvanzamentoIntonazioneBanchi(int32_t fatti, int32_t totale, const std::string&);
