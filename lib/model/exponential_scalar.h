// SPDX-License-Identifier: Apache-2.0
// The scalar exponential of exponential.h, inline for the loops that call
// it once per filter point; exp_float is this. For the forward model's own
// files only, which are built without contraction: a fused multiply-add the
// compiler made of these steps would change their bits.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include "exponential_data.h"

namespace exp_scalar {

inline std::uint64_t bits_of(double v) { return std::bit_cast<std::uint64_t>(v); }

// The fused operations of the C library's FMA build, computed exactly in
// plain double precision (no processor FMA, no call of the library's fma(),
// which is slow where it has to emulate it). Every operation below is
// rounded to nearest on its own; the library is built without contraction.

// a * b = p + error exactly, p = a * b rounded (Dekker's product with
// Veltkamp's split in 26 + 27 bits); a and b far from overflow and underflow.
inline double product_error(double a, double b, double p)
{
    constexpr double splitter = 0x1p27 + 1.0;
    const double ta = splitter * a, tb = splitter * b;
    const double ah = ta - (ta - a), al = a - ah;
    const double bh = tb - (tb - b), bl = b - bh;
    return ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// fma(a, b, c), correctly rounded, for |a b| below the binade of c (as in
// the polynomial, where c is the larger term). c + p = s + e exactly
// (Fast2Sum: c has the larger exponent); the exact result is s + e + pe.
// e + pe is rounded to odd (the neighbour with an odd last bit when it is
// not exact), which keeps whether the remainder lies above or below a
// halfway point of s's grid: s + that, rounded once, is the fused result
// (Boldo and Melquiond's emulation of the FMA by rounding to odd; ties are
// decided as the exact value decides them).
inline double fused(double a, double b, double c)
{
    const double p = a * b;
    const double pe = product_error(a, b, p);
    const double s = c + p;
    const double e = p - (s - c);
    double t = e + pe;
    const double tb = t - e;  // Knuth's two-sum: e + pe = t + te exactly
    const double te = (e - (t - tb)) + (pe - tb);
    if (te != 0.0 && (bits_of(t) & 1) == 0) {
        // The neighbour of t towards te: one unit up in magnitude when they
        // have the same sign, one down otherwise (t is not 0 here).
        const bool up = (t > 0.0) == (te > 0.0);
        t = std::bit_cast<double>(bits_of(t) + (up ? 1 : -1));
    }
    return s + t;
}

// The cubic of exp_float on r exactly as fused, times s, in double.
[[gnu::noinline, gnu::cold]] inline double polynomial_fused(double r, double s)
{
    using namespace exp_data;
    const double z = fused(c0, r, c1);
    const double r2 = r * r;
    double y = fused(c2, r, 1.0);
    y = fused(z, r2, y);
    return y * s;
}

// 32/ln2 in two parts whose products with a float are exact in double:
// 29 significant bits (29 + 24 <= 53) and the remaining 24.
constexpr double inv_ln2_hi = 0x1.7154765p+5;
constexpr double inv_ln2_lo = exp_data::inv_ln2_n - inv_ln2_hi;
static_assert(inv_ln2_hi + inv_ln2_lo == exp_data::inv_ln2_n);


// The reduction is exact: x 32/ln2 = a + b with both products exact, the
// integer nearest to a + b (ties to even, as the fused addition of the
// shift rounds it; a + b is rounded once, and only where that lands on a
// half integer can the sign of the rounding error change the integer) and
// r = (a - k) + b, where a - k is exact, rounded once as the fused
// difference is. The cubic is first computed unfused: its value differs from
// the fused one by a few units in the last place of the double, which
// changes the float only where the double lies within such a distance of a
// point halfway between two floats; there (and for results below the normal
// floats, which round at another bit) it is computed again fused, exactly.
[[gnu::always_inline]] inline float exp_float_inline(float x)
{
    using namespace exp_data;
    const std::uint32_t top = (std::bit_cast<std::uint32_t>(x) >> 20) & 0x7ff;
    if (top >= special_top) {
        if (x == -std::numeric_limits<float>::infinity())
            return 0.0f;
        if (top >= 0x7f8)  // NaN or +inf
            return x + x;
        if (x > overflow_above)
            return std::numeric_limits<float>::infinity();
        if (x < zero_below)
            return 0.0f;
        if (x < least_below)
            return least_subnormal;
    }
    const double xd = x;
    const double a = inv_ln2_hi * xd;
    const double b = inv_ln2_lo * xd;
    const double p = a + b;
    double kd = p + shift;
    double k = kd - shift;
    const double half = p - k;
    if (__builtin_fabs(half) == 0.5) [[unlikely]] {
        // p is a half integer; where a + b lies beyond it, the other integer.
        const double p_error = b - (p - a);
        if (p_error != 0.0 && (p_error > 0.0) == (half > 0.0)) {
            k += 2.0 * half;
            kd += 2.0 * half;
        }
    }
    const std::uint64_t ki = bits_of(kd);
    const double r = (a - k) + b;
    // exp(x) = 2^(k/32) 2^(r/32).
    const std::uint64_t t = table[ki % 32] + (ki << 47);
    const double s = std::bit_cast<double>(t);
    const double z = c0 * r + c1;
    const double r2 = r * r;
    double y = c2 * r + 1.0;
    y = z * r2 + y;
    y = y * s;
    // The 29 bits a float drops from a double: halfway is 2^28.
    constexpr std::int64_t halfway = std::int64_t{1} << 28;
    constexpr std::int64_t margin = 64;
    const auto dropped = static_cast<std::int64_t>(bits_of(y) & 0x1fffffff);
    const auto near_halfway = static_cast<std::uint64_t>(dropped - halfway + margin) <= 2 * margin;
    if (near_halfway || y < 0x1p-126) [[unlikely]]
        y = polynomial_fused(r, s);
    return static_cast<float>(y);
}

}  // namespace exp_scalar
