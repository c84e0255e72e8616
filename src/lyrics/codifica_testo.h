#pragma once
#include <string>
#include <string_view>

// Lyrics arrive in whatever encoding their author used; everything after these routines is
// UTF-8.

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing above
// U+10FFFF).
bool EUtf8Valido(std::string_view testo);

// A text of a MIDI file as UTF-8: unchanged when it already is UTF-8, else read as
// Windows-1252.
std::string TestoUtf8(std::string_view testo);

// Windows-1252 bytes to UTF-8. The five bytes that code page leaves undefined become the C1
// controls of the same value, as Windows itself reads them.
std::string DaWindows1252(std::string_view testo);

// A text in the named encoding (an iconv name) to UTF-8; false, leaving the result alone,
// when the encoding is unknown or the text is not valid in it.
bool ConvertiInUtf8(std::string_view testo, const std::string& codifica, std::string& risultato);

// A lyrics text file read whole: its encoding guessed and, when it is not UTF-8, converted;
// a leading byte-order mark dropped; CR LF and lone CR line ends become LF. False when the
// file cannot be read.
bool CaricaTestoUtf8(const std::string& percorso, std::string& testo);
