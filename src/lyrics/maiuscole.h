#pragma once
#include <string>
#include <string_view>

// Letter case of UTF-8 lyrics, by the Unicode simple case mappings. Bytes that are not
// well-formed UTF-8 pass through unchanged.

std::string MaiuscoleUnicode(std::string_view testo);
std::string MinuscoleUnicode(std::string_view testo);

// Words split at single spaces (two spaces make an empty word, which stays empty): the first
// character of each word upper case, the rest lower case; joined again with single spaces.
std::string MaiuscoleIniziali(std::string_view testo);
