// SPDX-License-Identifier: Apache-2.0
// The order-0 filter: its weight table, the integral it computes, where its
// sweeps end, and the blocked evaluation against the one-point order.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "hankel_filter.h"
#include "model_fixture.h"
#include "resistivity_transform.h"

namespace {

std::string shortest(float x)
{
    char buf[32];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    return std::string(buf, res.ptr);
}

// Rows that tell a mistyped or misaligned table: both ends and the peak.
TEST(j0_weights, telling_rows_in_shortest_form)
{
    const struct {
        int i;
        const char* text;
    } rows[] = {
        {1, "2.19691e-11"},     {2, "4.1201162e-09"},   {3, "-6.132298e-09"},
        {4, "7.247929e-09"},    {5, "-7.9821625e-09"},  {6, "8.577898e-09"},
        {127, "7.750672e-02"},  {128, "9.274999e-02"},  {129, "1.0980561e-01"},
        {130, "1.2791555e-01"}, {131, "1.452583e-01"},  {132, "1.5820085e-01"},
        {133, "1.6058576e-01"}, {134, "1.4196084e-01"}, {135, "8.9781225e-02"},
        {136, "-1.0238278e-02"}, {137, "-1.5083434e-01"}, {138, "-2.9059574e-01"},
        {143, "-4.7342634e-01"}, {283, "-1.7064873e-13"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(shortest(j0_weight(row.i)), row.text) << "weight " << row.i;
}

// Every entry against the published table kept beside the tests.
TEST(j0_weights, every_entry_is_the_published_value_rounded)
{
    std::ifstream in(ROVA_TEST_DIR "/data/j0_weights_283.txt");
    ASSERT_TRUE(in) << "cannot open the published table";
    std::string line;
    int expected_index = 1;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        int i = 0;
        std::string text;
        fields >> i >> text;
        ASSERT_EQ(i, expected_index) << line;
        EXPECT_EQ(bits(j0_weight(i)), bits(std::strtof(text.c_str(), nullptr)))
            << "weight " << i << " published " << text;
        ++expected_index;
    }
    EXPECT_EQ(expected_index, 284);
}

TEST(j0_weights, magnitudes)
{
    int largest = 1;
    for (int i = 1; i <= 283; ++i) {
        const float w = std::fabs(j0_weight(i));
        if (w > std::fabs(j0_weight(largest)))
            largest = i;
        if (i < 129 || i > 146) {
            EXPECT_LE(w, 0.1f) << "weight " << i;
        }
        if (i >= 190) {
            EXPECT_LT(w, 1e-10f) << "weight " << i;
        }
    }
    EXPECT_EQ(largest, 143);
    EXPECT_EQ(j0_weight(143), -0.47342634f);
}

// A kernel with a known transform: e^(-a lambda) gives 1/sqrt(a^2 + r^2).
float decay_a = 1.0f;
float decay_kernel(const void*, float lambda) { return std::exp(-decay_a * lambda); }

TEST(hankel_j0, reproduces_the_exponential_pair)
{
    // Largest relative error measured over these rows: 1.4e-5, at a = 100,
    // r = 0.01, where the kernel has died out before J0 has turned once;
    // elsewhere below 3e-6.
    constexpr double tolerance = 2e-5;
    for (float a : {0.01f, 0.1f, 1.0f, 10.0f, 100.0f})
        for (float r : {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f}) {
            decay_a = a;
            const double exact = 1.0 / std::hypot(double(a), double(r));
            const double got = hankel_j0(decay_kernel, nullptr, r);
            EXPECT_NEAR(got / exact, 1.0, tolerance) << "a " << a << " r " << r;
        }
}

// Where the sweeps end, in the one-point and the blocked form alike.
TEST(hankel_j0, sweep_ends)
{
    const struct {
        const char* what;
        std::initializer_list<float> rho, thk;
        float r;
        int evaluations, forward_end, backward_end;
        bool allzero;
    } rows[] = {
        // Every kernel value 0: one forward point, backward down to 1.
        {"homogeneous", {50, 50, 50}, {5, 10}, 3.0f, 150, 150, 1, true},
        {"homogeneous, far", {50, 50}, {5}, 3000.0f, 150, 150, 1, true},
        // 2 lambda h >= 18 over the whole fixed span: all its terms are 0.
        {"100/10 at 1", {100, 10}, {10}, 1.0f, 150, 150, 1, true},
        {"100/10 at 10", {100, 10}, {10}, 10.0f, 150, 150, 1, false},
        {"10/100 at 1000", {10, 100}, {10}, 1000.0f, 166, 166, 1, false},
        // The kernel settles at -2^-24 at small lambda, never 0.
        {"100/10/100 at 10000", {100, 10, 100}, {5, 10}, 10000.0f, 181, 181, 1, false},
        // No decay with lambda: the forward sweep runs to the last point.
        {"top thickness 0", {100, 10}, {0}, 10.0f, 283, 283, 1, false},
    };
    for (const auto& row : rows) {
        set_calc_model(row.rho, row.thk);
        hankel_stats one, block;
        hankel_j0(transform_kernel_fn, &calc_model, row.r, &one);
        hankel_j0(transform_kernel_block_fn, &calc_model, row.r, &block);
        for (const hankel_stats& s : {one, block}) {
            EXPECT_EQ(s.evaluations, row.evaluations) << row.what;
            EXPECT_EQ(s.forward_end, row.forward_end) << row.what;
            EXPECT_EQ(s.backward_end, row.backward_end) << row.what;
            EXPECT_EQ(s.allzero, row.allzero) << row.what;
        }
        EXPECT_EQ(one.computed, one.evaluations) << row.what;
        EXPECT_GE(block.computed, block.evaluations) << row.what;
    }
}

// The blocked form computes points ahead of the stopping test; every result
// and every sweep end must stay those of the one-point order.
TEST(hankel_j0, blocked_form_is_bit_identical)
{
    const struct {
        std::initializer_list<float> rho, thk;
    } models[] = {
        {{100, 10}, {10}},
        {{10, 100}, {0.5f}},
        {{100, 10, 100}, {5, 10}},
        {{100, 100, 10}, {0, 10}},
        {{30, 300, 3, 3000, 30}, {1, 2, 40, 100}},
        {{100, 20, 300, 50, 500, 10, 200, 30, 1000, 100}, {1, 1, 2, 4, 8, 16, 32, 64, 128}},
        {{5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{1, 1000, 1, 1000, 1, 1000}, {0.1f, 0.3f, 3, 30, 300}},
    };
    for (const auto& model : models) {
        set_calc_model(model.rho, model.thk);
        for (float r = 0.01f; r < 2e5f; r *= 1.37f) {
            hankel_stats one, block;
            const float h_one = hankel_j0(transform_kernel_fn, &calc_model, r, &one);
            const float h_block = hankel_j0(transform_kernel_block_fn, &calc_model, r, &block);
            ASSERT_EQ(bits(h_one), bits(h_block)) << "n " << calc_model.nlayer << " r " << r;
            ASSERT_EQ(one.evaluations, block.evaluations) << "r " << r;
            ASSERT_EQ(one.forward_end, block.forward_end) << "r " << r;
            ASSERT_EQ(one.backward_end, block.backward_end) << "r " << r;
        }
    }
}

}  // namespace
