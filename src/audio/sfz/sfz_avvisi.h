#pragma once
#include <functional>
#include <set>
#include <string>
#include <vector>

// The warnings of one render: each distinct line once, kept in order and handed on as it
// comes (the renderer program writes them to standard error at once).
struct TAvvisiSfz {
    std::function<void(const std::string&)> Uscita;
    std::vector<std::string> Righe;
    std::set<std::string> Visti;

    void Aggiungi(const std::string& riga) {
        if (!Visti.insert(riga).second) return;
        Righe.push_back(riga);
        if (Uscita) Uscita(riga);
    }
};
