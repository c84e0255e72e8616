#pragma once
#include <QObject>
#include <functional>
#include <type_traits>
#include <utility>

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

// Runs an event handler's work; an error it raises is logged (services/registro_errori.h)
// and shown in a message box instead of leaving the handler, where it would end the program.
// Every handler the windows attach (signals, timers, queued calls, the file fields' and the
// controls' events) runs through it.
void GestisciErrori(const std::function<void()>& lavoro);

// A handler for QObject::connect that runs through GestisciErrori. The signal's arguments are
// handed on when the handler takes them, otherwise dropped.
template <typename F>
auto Protetto(F gestore) {
    return [gestore = std::move(gestore)](auto&&... argomenti) mutable {
        GestisciErrori([&] {
            if constexpr (std::is_invocable_v<F&, decltype(argomenti)...>)
                gestore(std::forward<decltype(argomenti)>(argomenti)...);
            else
                gestore();
        });
    };
}

}  // namespace platform
