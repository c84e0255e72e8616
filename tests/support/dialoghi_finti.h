#pragma once
#include <deque>
#include <string>
#include <vector>

#include "platform/dialoghi.h"

// Dialogs answered from a script: each call takes the next prepared answer (or the
// unattended default when none is left) and is recorded for the test to inspect.
// Installed for the lifetime of the object.
class DialoghiFinti final : public platform::Dialoghi {
public:
    struct Chiamata {
        std::string Genere;  // "Messaggio", "ApriFile", ...
        std::string Titolo;
        std::string Testo;
    };

    DialoghiFinti() { platform::ImpostaDialoghi(this); }
    ~DialoghiFinti() override { platform::ImpostaDialoghi(nullptr); }
    DialoghiFinti(const DialoghiFinti&) = delete;
    DialoghiFinti& operator=(const DialoghiFinti&) = delete;

    std::deque<platform::RispostaMessaggio> Risposte;
    std::deque<std::string> Percorsi;  // answers of file, folder and text dialogs
    std::deque<platform::FontScelto> Font;  // answers of the font dialog
    std::vector<Chiamata> Chiamate;
    std::vector<std::string> CartelleIniziali;  // the start folder (or preselected file) of each file dialog

    platform::RispostaMessaggio Messaggio(const std::string& titolo, const std::string& testo,
                                          platform::TipoMessaggio, platform::PulsantiMessaggio pulsanti) override {
        Chiamate.push_back({"Messaggio", titolo, testo});
        if (Risposte.empty()) {
            return pulsanti == platform::PulsantiMessaggio::pmOk ? platform::RispostaMessaggio::rmOk
                                                                 : platform::RispostaMessaggio::rmAnnulla;
        }
        const auto r = Risposte.front();
        Risposte.pop_front();
        return r;
    }
    std::optional<std::string> ApriFile(const std::string& titolo, const std::string& cartellaIniziale,
                                        const std::vector<platform::FiltroFile>&) override {
        CartelleIniziali.push_back(cartellaIniziale);
        return Prossimo("ApriFile", titolo);
    }
    std::optional<std::string> SalvaFile(const std::string& titolo, const std::string&, const std::string&,
                                         const std::vector<platform::FiltroFile>&) override {
        return Prossimo("SalvaFile", titolo);
    }
    std::optional<std::string> ScegliCartella(const std::string& titolo, const std::string&) override {
        return Prossimo("ScegliCartella", titolo);
    }
    std::optional<std::string> ChiediTesto(const std::string& titolo, const std::string& domanda,
                                           const std::string&) override {
        Chiamate.push_back({"ChiediTesto", titolo, domanda});
        return Estrai();
    }

    std::optional<platform::FontScelto> ScegliFont(const std::string& titolo, const platform::FontScelto&) override {
        Chiamate.push_back({"ScegliFont", titolo, ""});
        if (Font.empty()) return std::nullopt;
        const platform::FontScelto f = Font.front();
        Font.pop_front();
        return f;
    }

private:
    std::optional<std::string> Prossimo(const char* genere, const std::string& titolo) {
        Chiamate.push_back({genere, titolo, ""});
        return Estrai();
    }
    std::optional<std::string> Estrai() {
        if (Percorsi.empty()) return std::nullopt;
        std::string p = Percorsi.front();
        Percorsi.pop_front();
        return p;
    }
};
