// SPDX-License-Identifier: Apache-2.0
// Scanning one number written as text: an optional sign, digits with an
// optional decimal point, and an optional exponent (E, e, D or d with an
// optional sign). No blanks inside, no hexadecimal, no "inf" or "nan".
#pragma once

#include <string>
#include <string_view>

// Reads s (blanks around it allowed) as a real. A number without a decimal
// point takes its last implied_decimals digits as decimals, as a fixed field
// with declared decimals does. False when s is not such a number or is out
// of the range of a float; out is then unchanged.
bool scan_real(std::string_view s, int implied_decimals, float& out);

// The same, telling a number beyond the range of a float (1.0E39) apart from
// text that is no number at all.
enum class scan_result { number, not_a_number, too_large };
scan_result scan_real_checked(std::string_view s, int implied_decimals, float& out);

// The end of a message about an item that did not read as a number:
// ", found "1.0x"" or ", found "1.0E39", a number too large for single
// precision (at most 3.4E38)", the item quoted short and escaped.
std::string found_not_a_number(std::string_view item, scan_result why);

// Reads s (blanks around it allowed) as a decimal integer with an optional sign.
bool scan_int(std::string_view s, int& out);

// s without the blanks (and tabs) at both ends.
std::string_view trim_blanks(std::string_view s);
