#pragma once
#include <string>

// Case changes of ASCII letters only: names of files and settings are compared and shown
// the same whatever the locale, and bytes of other scripts pass unchanged.

// The text with its first character upper-cased when it is an ASCII letter a-z.
std::string MaiuscolaIniziale(const std::string& testo);
