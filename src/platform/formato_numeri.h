#pragma once
#include <string>
#include <string_view>

namespace platform {

// Numbers in files and on command lines always use "." as the decimal separator and no
// thousands separator, whatever the locale: everything here is built on std::to_chars and
// std::from_chars, which never look at the locale.

// Formats a value with a pattern of the form "0", "0.0", "0.00", "0.0###", "0.#", "00.000":
// the "0"s before the "." give the least number of integer digits, the "0"s after it the
// decimals always shown, the "#"s that follow them further decimals shown only when not zero.
// The value is rounded to the total number of decimals from its exact binary value, ties to
// even (0.125 with "0.00" gives "0.12", 0.375 gives "0.38"; 0.35 is really 0.34999... and
// gives "0.3" with "0.0"). A result whose shown digits are all zero carries no minus sign.
// NaN and infinities give "nan", "inf" and "-inf". Any other pattern throws
// std::invalid_argument.
std::string FormatFloat(std::string_view modello, double valore);

// The shortest text that reads back as the same double ("1.5", "5", "0.1", "1e+20").
std::string TestoReale(double valore);

// Reads a whole text as a real: optional "+" or "-", digits with "." as decimal separator,
// optional exponent; also "inf" and "nan". No blanks and no trailing characters are
// allowed. False (and the value untouched) when the text is not such a number or is out of
// the double range.
bool LeggiReale(std::string_view testo, double& valore);

}  // namespace platform
