#pragma once
#include <optional>
#include <string>
#include <vector>

// Files handed to the program: the first command-line argument, files dropped on the
// launcher and files passed on by a second start.

// True when the extension, lower-cased, is ".mid", ".midi" or ".kar" and the file exists.
bool EMidi(const std::string& percorso);

// The first name that EMidi accepts, unchanged; none when no name is accepted.
std::optional<std::string> PrimoMidiAccettato(const std::vector<std::string>& nomi);
