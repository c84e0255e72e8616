#pragma once
#include <string>
#include <string_view>

// Case changes of ASCII letters only: names of files and settings are compared and shown
// the same whatever the locale, and bytes of other scripts pass unchanged.

// The text with its first character upper-cased when it is an ASCII letter a-z.
std::string MaiuscolaIniziale(const std::string& testo);

// The byte lower-cased when it is an ASCII letter A-Z, else unchanged.
char MinuscolaAscii(char c);

// The text with every ASCII letter A-Z lower-cased; the bytes of UTF-8 sequences stay as
// they are, so a name keeps its accented letters whatever locale the process runs under.
std::string MinuscoleAscii(std::string_view testo);

// The two texts are equal once lower-cased as above.
bool UgualiSenzaMaiuscole(std::string_view a, std::string_view b);

// The extension of the path's file name with its dot, lower-cased as above: what the
// programs match against ".sfz", ".sf2", ".mid" or ".mp3" in any letter case. "" when the
// name has none; a name that only begins with a dot (".sfz") has none either.
std::string EstensioneMinuscola(const std::string& percorso);

// True when the text holds nothing but blanks and control bytes (every byte at or below ' '),
// as a name typed with stray spaces counts as no name.
bool TestoVuoto(std::string_view testo);

// The text without the blanks and control bytes (every byte at or below ' ') at either end.
std::string Rifilato(std::string_view testo);
