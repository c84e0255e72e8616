#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Small text services of the lyrics code. Texts are UTF-8 bytes; "blank" means TAB or space.

// Without the leading and trailing TAB, LF, CR and space.
std::string RifilaSpaziRighe(std::string_view testo);

inline bool EBlank(char c) { return c == ' ' || c == '\t'; }

// ASCII letters only; every other byte unchanged.
std::string MaiuscoleAscii(std::string_view testo);

// The path with its last extension replaced ("a/song.mp3", ".srt" -> "a/song.srt"); a name
// without extension gets it appended. Dots in folder names are not extensions.
std::string CambiaEstensione(std::string_view percorso, std::string_view estensione);

// The name after the last "/".
std::string NomeFileDi(std::string_view percorso);

// Lines split at LF, CR or CR LF; a final line end does not open an empty last line.
std::vector<std::string> DividiRighe(std::string_view testo);

// Reads a whole integer (optional sign, decimal digits, nothing else).
bool LeggiIntero(std::string_view testo, long long& valore);

// The same as a 32-bit value, or altrimenti when the text is no such integer or out of range.
int32_t InteroOppure(std::string_view testo, int32_t altrimenti);
