#pragma once
#include <string>

// The user's Music folder with a trailing "/": the XDG music folder when it exists, else the
// first existing of the localised names below the home folder, else the home folder.
std::string TrovaCartellaMusica();
