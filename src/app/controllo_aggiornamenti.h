#pragma once
#include <cstdint>
#include <string>

// Tells the user when a newer version of the suite is published. The version file is fetched
// with curl in a worker thread; the dialogs run on the GUI thread through synchronised calls
// while the worker waits. The user always downloads from the maker's page.

// The value of key "macos" + suffix in a version file: key=value lines, keys trimmed and
// lower-cased, values trimmed, blank lines and "#" lines skipped. With an empty suffix and
// no such key, the first line without "=" stands for the version; "" when there is none.
std::string ValoreVersioneTxt(const std::string& testo, const std::string& suffisso);

// Positive when a is newer than b, 0 when equal, negative when older: dotted parts compared
// as numbers, a missing or unreadable part counting as 0.
int32_t ConfrontaVersioni(const std::string& a, const std::string& b);

// One check. The caller fills the first two fields and the two addresses, then runs Execute
// on a worker thread of its own.
class TThreadControlloVersione {
public:
    std::string VersioneCorrente;
    bool Manuale = false;  // a check asked by the user also says "up to date" and reports failures
    std::string UltimaVersione;
    bool ErroreRete = false;
    std::string IndirizzoVersione;
    std::string IndirizzoDownload;

    // Fetch, compare and, when there is something to say, one dialog. Never throws.
    void Execute();

    // No installer is ever downloaded on this system.
    static bool AutoInstallabile() { return false; }

private:
    void Scarica();
    void MostraDialogAggiornamento();
    void MostraAggiornata();
    void MostraErroreRete();
};

// Starts a check in a worker thread with the distribution's addresses and returns at once.
// GUI thread.
void ControllaAggiornamenti(const std::string& versioneCorrente, bool manuale);

// Waits for every check started. At the end of the program (once the GUI thread takes no
// more calls) the fetches still running are cancelled first.
void AttendiControlliAggiornamenti(bool annullaScaricamenti);
