#pragma once
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Changes environment variables for one test and puts the old values back when it ends.
class AmbienteProva {
public:
    AmbienteProva() = default;
    AmbienteProva(const AmbienteProva&) = delete;
    AmbienteProva& operator=(const AmbienteProva&) = delete;
    ~AmbienteProva() {
        for (auto it = salvati_.rbegin(); it != salvati_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);
            } else {
                unsetenv(it->first.c_str());
            }
        }
    }

    void Imposta(const std::string& nome, const std::string& valore) {
        Salva(nome);
        setenv(nome.c_str(), valore.c_str(), 1);
    }
    void Togli(const std::string& nome) {
        Salva(nome);
        unsetenv(nome.c_str());
    }

private:
    void Salva(const std::string& nome) {
        const char* valore = std::getenv(nome.c_str());
        salvati_.emplace_back(nome, valore ? std::optional<std::string>(valore) : std::nullopt);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> salvati_;
};

// A variable of the environment, or `riserva` when it is unset or empty (the e2e tests take
// their song, SoundFont and engine from TOBRISA_E2E_*).
inline const char* Ambiente(const char* nome, const char* riserva) {
    const char* v = std::getenv(nome);
    return v && *v ? v : riserva;
}
