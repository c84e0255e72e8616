#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// One run of an outside program of the AI tools, on a worker thread: its output (standard
// error merged) handed over chunk by chunk as it comes, a stop request looked at every 100 ms
// at least (it ends the program's whole process group).

struct TOpzioniCorsa {
    std::map<std::string, std::string> Ambiente;     // added to the inherited environment
    std::function<void(std::string_view)> PerBlocco;  // every chunk read, at most 4096 bytes
    std::function<void()> DopoAvvio;                  // once the program has started
    std::function<void()> PerGiro;                    // on every turn of the reading loop
};

struct TEsitoCorsa {
    bool Annullato = false;  // the stop request ended it
    int Codice = -1;         // its exit code otherwise
};

// Throws std::runtime_error with the reason when the program cannot be started.
TEsitoCorsa EseguiABlocchi(const std::string& programma, const std::vector<std::string>& argomenti,
                           const std::atomic<bool>& fermati, const TOpzioniCorsa& opzioni);

// Keeps the last `massimo` bytes of a text.
void TieniCoda(std::string& testo, size_t massimo);

// The failure of a program that ended with a non-zero code: "Operazione non riuscita (codice
// N)" (in the interface language), a line feed and the last 600 bytes of its output.
std::runtime_error ErroreCodiceUscita(int codice, std::string uscita);
