#pragma once
#include <QWidget>
#include <functional>
#include <string>

// What a double-click in the report does: it gets the caret's line (UTF-8) and the caret's
// 1-based character column, as SecondoTimestampVicino takes them, and answers true to close
// the window (a timestamp was chosen).
using TDoppioClickReport = std::function<bool(const std::string& riga, int colonna)>;

// The modal report window of the MIDI diagnostics; returns when it is closed.
void MostraReportDiagnostica(QWidget* proprietario, const std::string& titolo, const std::string& testo,
                             const TDoppioClickReport& doppioClick);
