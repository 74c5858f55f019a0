// SPDX-License-Identifier: Apache-2.0
// The project's exponential against the C library's (FMA build) expf on a
// sample, its special cases, and the two forms against each other.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "exponential.h"
#include "model_fixture.h"

namespace {

// Eight at a time through the eight-lane form.
std::vector<float> exp8_of(const std::vector<float>& x)
{
    std::vector<float> y(x.size());
    for (std::size_t i = 0; i < x.size(); i += 8) {
        float in[8], out[8];
        for (std::size_t p = 0; p < 8; ++p)
            in[p] = x[std::min(i + p, x.size() - 1)];
        exp_float8(in, out);
        for (std::size_t p = 0; p < 8 && i + p < x.size(); ++p)
            y[i + p] = out[p];
    }
    return y;
}

TEST(exp_float, known_values_and_special_cases)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float x;
        std::uint32_t bits;
    } rows[] = {
        // The fused range reduction decides this one: without it the result
        // is one unit lower, 0x11fa2992 (which is also the correctly rounded
        // value).
        {-63.0994606f, 0x11fa2993},
        {0.0f, 0x3f800000},
        {-0.0f, 0x3f800000},
        {exp_one_bound, 0x3f800000},
        {std::nextafter(exp_one_bound, -1.0f), 0x3f7fffff},
        // Either side of 2^-25 (0x33000000).
        {exp_cut_bound, 0x32fffff7},
        {std::nextafter(exp_cut_bound, 0.0f), 0x3300000c},
        {1.0f, 0x402df854},
        {-1.0f, 0x3ebc5ab2},
        {88.72283f, 0x7f7fff84},
        {88.8f, 0x7f800000},
        {inf, 0x7f800000},
        {-inf, 0},
        {-102.5f, 0x00000002},
        {-103.5f, 0x00000001},  // the least subnormal below log(2^-149)
        {-103.98f, 0},
        {-1e30f, 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(bits(exp_float(row.x)), row.bits) << row.x;
        float x8[8], y8[8];
        for (float& v : x8)
            v = row.x;
        exp_float8(x8, y8);
        for (float v : y8)
            EXPECT_EQ(bits(v), row.bits) << "eight lanes " << row.x;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(std::isnan(exp_float(nan)));
    float x8[8] = {nan, 1, 2, 3, -inf, inf, -200, 0}, y8[8];
    exp_float8(x8, y8);
    EXPECT_TRUE(std::isnan(y8[0]));
    for (int p = 1; p < 8; ++p)
        EXPECT_EQ(bits(y8[p]), bits(exp_float(x8[p]))) << x8[p];
    if (wide_paths_available()) {
        // Each special case in either half of the sixteen lanes, among
        // ordinary values.
        for (const auto& row : rows)
            for (int at : {0, 11}) {
                float x16[16], y16[16];
                for (int p = 0; p < 16; ++p)
                    x16[p] = -0.37f * static_cast<float>(p + 1);
                x16[at] = row.x;
                exp_float16(x16, y16);
                for (int p = 0; p < 16; ++p)
                    EXPECT_EQ(bits(y16[p]), bits(exp_float(x16[p]))) << "sixteen lanes " << x16[p];
            }
        float x16[16] = {nan, 1, 2, 3, -inf, inf, -200, 0, -88.5f, -103.5f, -104, 88.8f, -1e-30f,
                         -0.0f, -87.4f, 0.5f};
        float y16[16];
        exp_float16(x16, y16);
        EXPECT_TRUE(std::isnan(y16[0]));
        for (int p = 1; p < 16; ++p)
            EXPECT_EQ(bits(y16[p]), bits(exp_float(x16[p]))) << x16[p];
    }
}

// Every 997th float of the whole line, so each exponent and every table
// entry is met; the library's expf is the reference where the processor
// makes the library pick its FMA build.
TEST(exp_float, sample_agrees_with_the_library)
{
    std::vector<float> x;
    for (std::uint64_t b = 0; b < (std::uint64_t{1} << 32); b += 997)
        x.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(b)));
    const std::vector<float> y8 = exp8_of(x);
    const bool library_fused = vector_paths_available();
    long differ = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const std::uint32_t scalar = bits(exp_float(x[i]));
        ASSERT_EQ(bits(y8[i]), scalar) << "eight lanes at " << x[i];
        if (library_fused && scalar != bits(std::exp(x[i])))
            ++differ;
    }
    EXPECT_EQ(differ, 0);
}

}  // namespace
