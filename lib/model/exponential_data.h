// SPDX-License-Identifier: Apache-2.0
// Constants of the table-driven exponential (see exponential.h), shared by
// the scalar and the eight-lane forms.
#pragma once

#include <cstdint>

namespace exp_data {

// bits of 2^(i/32) minus i << 47, so that adding k << 47 to entry k % 32
// gives the bits of 2^(k/32).
constexpr std::uint64_t table[32] = {
    0x3ff0000000000000, 0x3fefd9b0d3158574, 0x3fefb5586cf9890f, 0x3fef9301d0125b51,
    0x3fef72b83c7d517b, 0x3fef54873168b9aa, 0x3fef387a6e756238, 0x3fef1e9df51fdee1,
    0x3fef06fe0a31b715, 0x3feef1a7373aa9cb, 0x3feedea64c123422, 0x3feece086061892d,
    0x3feebfdad5362a27, 0x3feeb42b569d4f82, 0x3feeab07dd485429, 0x3feea47eb03a5585,
    0x3feea09e667f3bcd, 0x3fee9f75e8ec5f74, 0x3feea11473eb0187, 0x3feea589994cce13,
    0x3feeace5422aa0db, 0x3feeb737b0cdc5e5, 0x3feec49182a3f090, 0x3feed503b23e255d,
    0x3feee89f995ad3ad, 0x3feeff76f2fb5e47, 0x3fef199bdd85529c, 0x3fef3720dcef9069,
    0x3fef5818dcfba487, 0x3fef7c97337b9b5f, 0x3fefa4afa2a490da, 0x3fefd0765b6e4540,
};

constexpr double inv_ln2_n = 0x1.71547652b82fep+5;  // 32 / ln 2
constexpr double shift = 0x1.8p+52;                 // rounds to an integer when added
// exp(r ln2 / 32) ~ c0 r^3 + c1 r^2 + c2 r + 1 for |r| <= 1/2.
constexpr double c0 = 0x1.c6af84b912394p-20;
constexpr double c1 = 0x1.ebfce50fac4f3p-13;
constexpr double c2 = 0x1.62e42ff0c52d6p-6;

// |x| at or above 88 (biased exponent and top mantissa bits) leaves the
// common path.
constexpr std::uint32_t special_top = 0x42b;
constexpr float overflow_above = 0x1.62e42ep6f;     // log(2^128)
constexpr float zero_below = -0x1.9fe368p6f;        // log(2^-150)
constexpr float least_below = -0x1.9d1d9ep6f;       // log(2^-149): the least subnormal
constexpr float least_subnormal = 0x1p-149f;

}  // namespace exp_data
