#pragma once
#include <string>

namespace platform {

// Folders of the system, read afresh at every call. Every result is an absolute path
// without a trailing '/' (the root folder itself is "/"), or "" when it cannot be found.

// $HOME, else the home folder of the user's password entry.
std::string CartellaHome();

// The XDG music folder: the XDG_MUSIC_DIR line of user-dirs.dirs in the configuration folder
// (a value "$HOME/..." or an absolute "/..." between double quotes, as xdg-user-dirs writes
// it), else home + "/Music".
std::string CartellaMusica();

// $XDG_DATA_HOME when it is an absolute path, else home + "/.local/share".
std::string CartellaDatiUtente();

// $XDG_CONFIG_HOME when it is an absolute path, else home + "/.config".
std::string CartellaConfigurazioneUtente();

// The running program's own file, "" when the system does not tell.
std::string PercorsoEseguibile();

// The folder of the running executable (E).
std::string CartellaEseguibile();

// The resources folder R = E/../share/tobrisa, normalised.
std::string CartellaRisorse();

}  // namespace platform
