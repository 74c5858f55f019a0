// SPDX-License-Identifier: Apache-2.0
#include "fortran_write.h"

#include <atomic>
#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static std::atomic<long> star_fields{0};

static std::string stars(int w)
{
    star_fields.fetch_add(1, std::memory_order_relaxed);
    return std::string(static_cast<std::size_t>(w), '*');
}

long fields_written_as_stars() { return star_fields.load(std::memory_order_relaxed); }

static std::string right_justify(const std::string& s, int w)
{
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// Whether v lies exactly halfway between two numbers of d decimals. A double
// m * 2^-k (m odd, k > 0) has exactly k decimals, the last of them a 5, so it
// is such a tie exactly when k is d + 1.
static bool exact_decimal_tie(double v, int d)
{
    int exponent = 0;
    double mantissa = std::frexp(std::fabs(v), &exponent);  // v = mantissa * 2^exponent
    auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    if (bits == 0) return false;
    int k = 53 - exponent - std::countr_zero(bits);
    return k == d + 1;
}

// v in exponent form in at most w columns, with as many mantissa digits as
// the width allows ("1.253E+05" in 9 columns); "" when not even "1.E+05"
// fits. The point always stays, so that a fixed field with implied decimals
// reads the number as written.
static std::string exponent_fit(double v, int w)
{
    for (int digits = w; digits >= 0; --digits) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%#.*E", digits, v);
        if (static_cast<int>(std::strlen(buf)) <= w) return buf;
    }
    return "";
}

std::string fortran_f(double v, int w, int d)
{
    if (!std::isfinite(v)) return stars(w);
    // printf breaks an exact tie to the even neighbour; fixed-point output
    // rounds it away from zero. The next double away from zero lies beyond
    // the tie and rounds there.
    if (exact_decimal_tie(v, d))
        v = std::nextafter(v, v < 0 ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity());
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", d, v);
    std::string s = buf;
    if (static_cast<int>(s.size()) > w) {
        // The 0 before the point is the first thing to go when room is short.
        if (s.rfind("0.", 0) == 0)
            s.erase(0, 1);
        else if (s.rfind("-0.", 0) == 0)
            s.erase(1, 1);
    }
    // A value too large for the fixed-point form keeps its digits in exponent
    // form rather than becoming a row of asterisks that nothing reads back.
    if (static_cast<int>(s.size()) > w) {
        std::string e = exponent_fit(v, w);
        if (!e.empty()) return right_justify(e, w);
    }
    return right_justify(s, w);
}

std::string fortran_f_kept(double v, int w, int d)
{
    const std::string fixed = fortran_f(v, w, d);
    if (!std::isfinite(v) || v == 0.0 || std::fabs(v) >= std::pow(10.0, 2 - d)) return fixed;
    const float as_float = static_cast<float>(v);
    const double fixed_value = std::strtod(fixed.c_str(), nullptr);
    if (static_cast<float>(fixed_value) == as_float) return fixed;
    const std::string e = exponent_fit(v, w);
    if (e.empty()) return fixed;
    const double e_value = std::strtod(e.c_str(), nullptr);
    return std::fabs(e_value - v) < std::fabs(fixed_value - v) ? right_justify(e, w) : fixed;
}

std::string fortran_i(long v, int w) { return right_justify(std::to_string(v), w); }

std::string exponent_form(double v)
{
    if (!std::isfinite(v)) return stars(14);
    if (v == 0.0) return right_justify(".0000E+00", 14);
    // %.3e rounds to four significant digits: d.dddE±x means .dddd E±(x+1).
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3e", std::fabs(v));
    std::string s = buf;  // "2.500e+00"
    std::string digits = s.substr(0, 1) + s.substr(2, 3);
    int exponent = std::atoi(s.c_str() + 6) + 1;
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "%c%0*d", exponent < 0 ? '-' : '+',
                  std::abs(exponent) > 99 ? 3 : 2, std::abs(exponent));
    std::string out = std::string(v < 0 ? "-" : "") + "." + digits + "E" + exp_text;
    return right_justify(out, 14);
}

std::string free_number(float v)
{
    if (!std::isfinite(v)) return "0.0";
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    std::string s(buf, end);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string free_integer(long v) { return std::to_string(v); }

std::string free_record(const std::vector<std::string>& items)
{
    std::string out;
    for (const std::string& item : items) out += " " + item;
    return out;
}

std::string stars_message(long before, const std::string& what)
{
    long n = fields_written_as_stars() - before;
    if (n <= 0) return "";
    return what + " holds " + std::to_string(n) + (n == 1 ? " field" : " fields") +
           " written as asterisks: the value did not fit its columns even in exponent form and "
           "cannot be read back";
}
