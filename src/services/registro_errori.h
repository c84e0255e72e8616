#pragma once
#include <functional>
#include <string>

// Errors that no dialog reports: a save the user did not ask for, an exception stopped at
// the edge of an event handler or a thread. Each goes to the song's diagnostic log, when one
// is open, and to "errori.log" in the log folder, where it is found whatever song was open.

// Appends "yyyy-mm-dd hh:nn:ss  <dove>: <messaggio>" to errori.log and "errore in <dove>:
// <messaggio>" to the diagnostic log. Callable from any thread; failures are swallowed.
void RegistraErrore(const std::string& dove, const std::string& messaggio);

// Runs a save that happens on the way (the song's settings written when a song is opened or
// a control changes): a failure is logged as above and the caller goes on. False when it
// failed, with the reason in `messaggio` when given.
bool SalvaInSilenzio(const std::string& cosa, const std::function<void()>& salva, std::string* messaggio = nullptr);
