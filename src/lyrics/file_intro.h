#pragma once
#include <string>

// The title file (".intro.txt") beside an audio file: line 1 the song title, line 2 the
// artist or a credit line; either may be empty.

// Writes the two lines to the path with its extension replaced by ".intro.txt", replacing
// an older file. False when it cannot be written.
bool ScriviFileIntro(const std::string& percorso, const std::string& riga1, const std::string& riga2);

// The two lines, trimmed, of the title file of the path (bytes taken as UTF-8). True when
// either is not empty; a missing or unreadable file gives two empty lines.
bool LeggiIntroTxt(const std::string& percorso, std::string& riga1, std::string& riga2);
