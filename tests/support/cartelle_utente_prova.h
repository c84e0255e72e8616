#pragma once
#include <filesystem>

#include "services/cartelle.h"
#include "support/ambiente_prova.h"

// How a sandbox home lays out the user's folders.
enum class TCartelleXdg {
    Proprie,      // HOME = <cartella>/home, XDG_CONFIG_HOME = <cartella>/config, XDG_DATA_HOME = <cartella>/dati
    Predefinite,  // HOME = <cartella>, both XDG variables unset: ~/.config and ~/.local/share under it
};

// A sandbox home for one test inside the test's own folder, with its Music folder, so that
// nothing the test runs reads or writes the user's settings, data or songs. The folders' cached
// answers are forgotten when it starts and again when it ends, before the environment is put back.
class CartelleUtenteProva {
public:
    explicit CartelleUtenteProva(const std::filesystem::path& cartella, TCartelleXdg xdg = TCartelleXdg::Proprie) {
        std::filesystem::path home = cartella;
        if (xdg == TCartelleXdg::Proprie) {
            home = cartella / "home";
            ambiente_.Imposta("XDG_CONFIG_HOME", (cartella / "config").string());
            ambiente_.Imposta("XDG_DATA_HOME", (cartella / "dati").string());
        } else {
            ambiente_.Togli("XDG_CONFIG_HOME");
            ambiente_.Togli("XDG_DATA_HOME");
        }
        std::filesystem::create_directories(home / "Music");
        ambiente_.Imposta("HOME", home.string());
        AzzeraCartelleZor();
    }
    ~CartelleUtenteProva() { AzzeraCartelleZor(); }
    CartelleUtenteProva(const CartelleUtenteProva&) = delete;
    CartelleUtenteProva& operator=(const CartelleUtenteProva&) = delete;

private:
    AmbienteProva ambiente_;
};
