#pragma once
#include <filesystem>

#include "services/cartelle.h"
#include "support/ambiente_prova.h"

// How a sandbox home lays out the user's folders.
enum class TCartelleCasa {
    Proprie,      // HOME = <cartella>/home, XDG_CONFIG_HOME = <cartella>/config, XDG_DATA_HOME = <cartella>/dati
    Predefinite,  // HOME = <cartella>, both XDG variables unset: ~/.config and ~/.local/share under it
};

// A sandbox home for one test inside the test's own folder, with its Music folder, so that
// nothing the test runs reads or writes the user's settings, data or songs. The folders' cached
// answers are forgotten when it starts and again when it ends, before the environment is put back.
class CasaProva {
public:
    explicit CasaProva(const std::filesystem::path& cartella, TCartelleCasa cartelle = TCartelleCasa::Proprie) {
        std::filesystem::path home = cartella;
        if (cartelle == TCartelleCasa::Proprie) {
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
    ~CasaProva() { AzzeraCartelleZor(); }
    CasaProva(const CasaProva&) = delete;
    CasaProva& operator=(const CasaProva&) = delete;

private:
    AmbienteProva ambiente_;
};
