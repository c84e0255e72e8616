#pragma once
#include <functional>
#include <string>

namespace platform {

// The one boundary that an exception may not cross: the body of a thread, an event handler.
// Past it nothing would catch the error and the whole program would end without a word, so
// the body runs here and what it throws is handed to the error report instead.

// Where the errors caught at a boundary go: where it happened and what went wrong. The
// program installs its log; until then (tools, core tests) they go to standard error.
using TSegnalaErrore = void (*)(const std::string& dove, const std::string& messaggio);
void ImpostaSegnalaErrore(TSegnalaErrore segnala);

// Reports through the installed report (or standard error); never throws.
void SegnalaErrore(const std::string& dove, const std::string& messaggio);

// Runs corpo and stops what it throws: true when corpo ended normally, false when it threw,
// with the exception's text (a fixed text for a non-standard exception) in `testo`.
bool EseguiCatturando(const std::function<void()>& corpo, std::string& testo);

// Runs corpo; an exception it raises is reported with dove and its text. True when corpo
// ended normally, false when it threw (its message, or a fixed text for a non-standard
// exception, in `messaggio` when given).
bool EseguiProtetto(const char* dove, const std::function<void()>& corpo, std::string* messaggio = nullptr) noexcept;

// A thread body that cannot end the program: std::thread(CorpoProtetto("...", [..] {...})).
template <typename F>
auto CorpoProtetto(const char* dove, F corpo) {
    return [dove, corpo = std::move(corpo)]() mutable { EseguiProtetto(dove, [&corpo] { corpo(); }); };
}

}  // namespace platform
