// Scanning one number written as text: an optional sign, digits with an
// optional decimal point, and an optional exponent (E, e, D or d with an
// optional sign). No blanks inside, no hexadecimal, no "inf" or "nan".
#pragma once

#include <string_view>

// Reads s (blanks around it allowed) as a real. A number without a decimal
// point takes its last implied_decimals digits as decimals, as a fixed field
// with declared decimals does. False when s is not such a number or is out
// of the range of a float; out is then unchanged.
bool scan_real(std::string_view s, int implied_decimals, float& out);

// Reads s (blanks around it allowed) as a decimal integer with an optional sign.
bool scan_int(std::string_view s, int& out);

// s without the blanks (and tabs) at both ends.
std::string_view trim_blanks(std::string_view s);
