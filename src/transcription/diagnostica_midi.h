#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The review of a transcribed MIDI file: the diagnostics script finds doubtful passages, the
// report is built in the interface language, saved beside the MIDI and shown; the MIDI file
// itself is never written.

// The report text of the script's JSON; "" for a root that is not an object or findings that
// are not an array. Throws nlohmann::json::parse_error for text that is no JSON.
std::string TestoReportDiagnostica(const std::string& json);

// The MIDI path with its extension replaced by "_ANALISI_CRITICITA_MIDI.txt".
std::string PercorsoReportDiagnostica(const std::string& percorsoMidi);

// The saved report: the header (now, the MIDI path), an empty line, the report text; every
// line ends with LF.
std::string TestoFileReportDiagnostica(const std::string& ora, const std::string& percorsoMidi,
                                       const std::string& report);

// The value in seconds of the timestamp "m:ss.t" under or nearest to the 1-based character
// column of the UTF-8 line (the earlier one on a tie); none when the line has no timestamp.
std::optional<int32_t> SecondoTimestampVicino(const std::string& riga, int32_t colonna);

// How the check reaches the window.
struct TLavoroAnalisiMidi {
    std::function<std::string()> PercorsoMidi;                  // the text of FOutputPath
    std::function<void(const std::string&)> ImpostaStato;       // the status line
    // Shows the report modally; returns the second chosen by a double-click, or -1.
    std::function<int32_t(const std::string& titolo, const std::string& testo)> MostraReport;
    // Plays the preview from the second (rendering it first when needed); unset while the
    // window has no preview.
    std::function<void(int32_t secondo)> PreascoltaDa;
    uint64_t LimiteScriptMs = 120000;
};

// The click of "Analizza criticità MIDI", on the GUI thread; dialogs go through the dialog
// interface. Returns the second chosen in the report (FSecondoReport), -1 when none.
int32_t AnalizzaMidi(const TLavoroAnalisiMidi& lavoro);
