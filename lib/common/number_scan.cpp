// SPDX-License-Identifier: Apache-2.0
#include "number_scan.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "message_quote.h"

// Turns text into a float or an int and refuses text that is not a number from end to end, blanks
// around it aside. scan_real_checked takes the number apart itself, folds the place of the point
// into the exponent and leaves the rounding to strtof. scan_real reduces its result to yes or no,
// and found_not_a_number words a refusal. Both number scanners write out only on success.
std::string_view trim_blanks(std::string_view s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

static bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool scan_real(std::string_view s, int implied_decimals, float& out)
{
    return scan_real_checked(s, implied_decimals, out) == scan_result::number;
}

std::string found_not_a_number(std::string_view item, scan_result why)
{
    std::string text = ", found " + quoted_text(item);
    if (why == scan_result::too_large)
        text += ", a number too large for single precision (at most 3.4E38)";
    return text;
}

scan_result scan_real_checked(std::string_view s, int implied_decimals, float& out)
{
    s = trim_blanks(s);
    std::size_t i = 0;
    std::string digits;  // mantissa digits without the point
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long fraction_digits = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        if (is_digit(s[i])) {
            digits += s[i];
            if (point) ++fraction_digits;
        } else if (s[i] == '.' && !point) {
            // A second point ends the loop instead, and the leftover text is refused further down,
            // as in "1.2.3".
            point = true;
        } else {
            break;
        }
    }
    if (digits.empty()) return scan_result::not_a_number;
    long exponent = 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        ++i;
        bool exp_negative = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
        // Marks where the exponent digits begin, so "1E" and "1E+" are refused. The loop consumes
        // further digits but lets the value grow to six at most, which keeps it from overflowing.
        std::size_t first = i;
        for (; i < s.size() && is_digit(s[i]); ++i)
            if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
        if (i == first) return scan_result::not_a_number;
        if (exp_negative) exponent = -exponent;
    }
    if (i != s.size()) return scan_result::not_a_number;
    // 12.34E2 has the digits 1234 and two after the point, so the exponent 2 becomes 0 and strtof
    // gets 1234e0. Without a point the implied decimals count even beside an exponent: 5E3 with 2
    // decimals becomes 5e1.
    exponent -= point ? fraction_digits : implied_decimals;
    // strtof rounds the decimal value once, to the nearest float.
    std::string text = (negative ? "-" : "") + digits + "e" + std::to_string(exponent);
    errno = 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    // Overflow shows as infinity and is refused; a value too close to 0 for a float is accepted as
    // strtof returns it.
    if (std::isinf(v) || std::isnan(v)) return scan_result::too_large;
    out = v;
    return scan_result::number;
}

bool scan_int(std::string_view s, int& out)
{
    s = trim_blanks(s);
    // from_chars accepts a minus sign but no plus sign.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    if (s.empty()) return false;
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // Both tests are needed: "12a" converts but stops early, and 99999999999 is out of range for
    // an int.
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = v;
    return true;
}
