#pragma once
#include <QObject>
#include <functional>

namespace platform {

// Calls that must wait for the event loop: run later on the GUI thread, when the loop gets
// to them. A call whose context object is gone by then is dropped.
void AccodaChiamata(QObject* contesto, std::function<void()> chiamata);

// Makes the worker threads' synchronised calls (EseguiSulThreadGUI) run on this GUI thread.
void InstallaChiamateSincronizzate();

// From now on a worker's synchronised call that has not started yet is refused instead of
// waiting for an event loop that has ended (called at the end of the program, before the
// workers are waited for).
void ChiudiChiamateSincronizzate();

// Runs an event handler's work; an error it raises is shown in a message box, the way an
// uncaught error of an event is reported, instead of leaving the handler.
void GestisciErrori(const std::function<void()>& lavoro);

}  // namespace platform
