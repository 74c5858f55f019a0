// SPDX-License-Identifier: Apache-2.0
// The fast paths of the forward model against the straightforward order: the
// eight-lane and the portable blocked kernel against the one-point kernel,
// the wide transform against the one-point transform, every array on both
// paths, and the per-model decisions the shortcuts rest on. Models are drawn
// at random (a fixed seed) with contrasts up to the extremes a float holds,
// zero thicknesses and homogeneous earths among them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "arrays.h"
#include "exponential.h"
#include "hankel_filter.h"
#include "model_fixture.h"
#include "resistivity_transform.h"

namespace {

// A small generator of our own, so that the models are the same everywhere.
struct random_source {
    std::uint64_t state;
    double uniform()  // [0, 1)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * 0x1p-53;
    }
    float log_uniform(double lo, double hi)
    {
        return static_cast<float>(lo * std::pow(hi / lo, uniform()));
    }
};

// A model of kind `kind`: 0 mild contrasts (1 to 1000 ohm-m), 1 contrasts up
// to 1e14 with some zero thicknesses, 2 contrasts up to the float's range,
// 3 homogeneous, 4 a contrast just below or at the 2^20 bound.
forward_model random_model(random_source& g, int kind)
{
    forward_model fm;
    fm.nlayer = 2 + static_cast<int>(g.uniform() * 9);
    const double lo[] = {1, 1e-4, 1e-30, 1, 1}, hi[] = {1e3, 1e10, 1e30, 1, 1};
    for (int i = 1; i <= fm.nlayer; ++i)
        fm.rho[i] = g.log_uniform(lo[kind], hi[kind]);
    if (kind == 3)
        for (int i = 1; i <= fm.nlayer; ++i)
            fm.rho[i] = fm.rho[1];
    if (kind == 4) {
        fm.rho[1] = 3.0f;
        fm.rho[fm.nlayer] = g.uniform() < 0.5 ? 3.0f * 0x1p20f : 3.0f * 0x1.fffffcp19f;
    }
    for (int i = 1; i <= fm.nlayer - 1; ++i)
        fm.thk[i] = kind >= 1 && g.uniform() < 0.15 ? 0.0f : g.log_uniform(0.01, 2000);
    return fm;
}

// The model prepared for every path this processor has: as prepared (the
// widest lanes), the eight-lane one where sixteen lanes are the widest, and
// the portable one.
std::vector<kernel_model> kernel_paths(const forward_model& fm)
{
    std::vector<kernel_model> paths{prepare_kernel_model(fm)};
    if (paths[0].wide_lanes) {
        paths.push_back(paths[0]);
        paths.back().wide_lanes = false;
    }
    if (paths[0].vector_lanes) {
        paths.push_back(paths[0]);
        paths.back().vector_lanes = false;
    }
    return paths;
}

const char* path_name(const kernel_model& km)
{
    return !km.vector_lanes ? "portable" : km.wide_lanes ? "sixteen lanes" : "eight lanes";
}

bool same_bits_or_both_nan(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || bits(a) == bits(b);
}

TEST(kernel_paths, blocked_kernels_are_bit_identical_to_one_point)
{
    random_source g{12345};
    for (int kind = 0; kind <= 4; ++kind) {
        for (int model = 0; model < 60; ++model) {
            const forward_model fm = random_model(g, kind);
            const std::vector<kernel_model> paths = kernel_paths(fm);
            for (int count = 1; count <= kernel_wide_max; count += 3) {
                for (double start = 1e-16; start < 1e9; start *= 7.3) {
                    float lambda[kernel_wide_max];
                    for (int p = 0; p < count; ++p)
                        lambda[p] = static_cast<float>(start * std::pow(1.2214, p));
                    for (const kernel_model& km : paths) {
                        float v[kernel_wide_max];
                        transform_kernel_block(km, lambda, v, count);
                        for (int p = 0; p < count; ++p)
                            ASSERT_EQ(bits(v[p]), bits(transform_kernel(fm, lambda[p])))
                                << path_name(km) << " kind " << kind << " model " << model
                                << " lambda " << lambda[p];
                    }
                }
            }
        }
    }
}

// Abscissas past the float range (a distance near the smallest floats): the
// fast paths take no shortcut there and give what the one-point order gives,
// NaN included.
TEST(kernel_paths, infinite_abscissas_take_no_shortcut)
{
    const float inf = std::numeric_limits<float>::infinity();
    for (auto thk : {std::initializer_list<float>{0, 5}, std::initializer_list<float>{5, 0}}) {
        for (auto rho : {std::initializer_list<float>{7, 7, 7}, std::initializer_list<float>{7, 70, 7}}) {
            set_calc_model(rho, thk);
            const float lambda[2][8] = {{1e30f, inf, 1.0f, inf, 1e-30f, 3e38f, inf, 2.0f},
                                        {1e30f, inf, 1e31f, inf, 1e32f, 3e38f, inf, 1e33f}};
            for (const auto& block : lambda)
                for (const kernel_model& km : kernel_paths(calc_model)) {
                    float value[8];
                    transform_kernel_block(km, block, value, 8);
                    for (int p = 0; p < 8; ++p)
                        EXPECT_TRUE(same_bits_or_both_nan(value[p],
                                                          transform_kernel(calc_model, block[p])))
                            << path_name(km) << " lambda " << block[p];
                }
        }
    }
}

TEST(kernel_paths, wide_transform_is_bit_identical_with_the_same_sweeps)
{
    random_source g{777};
    for (int kind = 0; kind <= 4; ++kind) {
        for (int model = 0; model < 12; ++model) {
            const forward_model fm = random_model(g, kind);
            const std::vector<kernel_model> paths = kernel_paths(fm);
            for (float r = 0.05f; r < 1e5f; r *= 2.9f) {
                hankel_stats one;
                const float h = hankel_j0(transform_kernel_fn, &fm, r, &one);
                for (const kernel_model& km : paths) {
                    hankel_stats s;
                    const float h_wide = hankel_j0_wide(kernel_model_block_fn, &km, r, &s);
                    ASSERT_TRUE(same_bits_or_both_nan(h_wide, h))
                        << path_name(km) << " kind " << kind << " r " << r;
                    ASSERT_EQ(s.evaluations, one.evaluations) << "kind " << kind << " r " << r;
                    ASSERT_EQ(s.forward_end, one.forward_end) << "kind " << kind << " r " << r;
                    ASSERT_EQ(s.backward_end, one.backward_end) << "kind " << kind << " r " << r;
                    ASSERT_EQ(s.allzero, one.allzero) << "kind " << kind << " r " << r;
                }
            }
        }
    }
}

TEST(kernel_paths, every_array_is_the_same_on_every_path)
{
    random_source g{4242};
    for (int kind = 0; kind <= 4; ++kind) {
        for (int model = 0; model < 6; ++model) {
            const forward_model fm = random_model(g, kind);
            const std::vector<kernel_model> paths = kernel_paths(fm);
            for (float x = 0.7f; x < 5000.0f; x *= 3.7f) {
                measurement m;
                m.spacing = x;
                m.inner = x / 3.0f;
                m.c_plus = -0.3f * x, m.c_minus = 2.0f * x, m.p_plus = 0.4f * x, m.p_minus = 1.1f * x;
                for (const array_kind type : every_array) {
                    const float a = calculated_rho(fm, type, m);
                    for (const kernel_model& km : paths)
                        ASSERT_TRUE(same_bits_or_both_nan(a, calculated_rho(km, type, m)))
                            << path_name(km) << " kind " << kind << " type " << array_digit(type) << " x " << x;
                }
            }
        }
    }
}

TEST(prepare_kernel_model, decisions)
{
    const struct {
        const char* what;
        std::initializer_list<float> rho, thk;
        bool homogeneous, cut_allowed, ones_valid;
        float thk_max;
    } rows[] = {
        {"homogeneous", {40, 40, 40}, {1, 7}, true, true, true, 7},
        {"mild", {100, 10, 300}, {4, 2}, false, true, true, 4},
        {"ratio just below 2^20", {3, 3 * 0x1.fffffcp19f}, {1}, false, true, true, 1},
        {"ratio 2^20", {3, 3 * 0x1p20f}, {1}, false, false, true, 1},
        {"ratio 2^20, low below", {3 * 0x1p20f, 5, 3}, {2, 0}, false, false, true, 2},
        // K rounds to -1: with every exponential 1.0f the step divides by 0.
        {"resistive below", {1, 1, 1.7e7f}, {10, 20}, false, false, false, 20},
    };
    for (const auto& row : rows) {
        set_calc_model(row.rho, row.thk);
        const kernel_model km = prepare_kernel_model(calc_model);
        EXPECT_EQ(km.homogeneous, row.homogeneous) << row.what;
        EXPECT_EQ(km.cut_allowed, row.cut_allowed) << row.what;
        EXPECT_EQ(km.ones_valid, row.ones_valid) << row.what;
        EXPECT_EQ(km.thk_max, row.thk_max) << row.what;
        EXPECT_EQ(km.vector_lanes, vector_paths_available()) << row.what;
        EXPECT_EQ(km.wide_lanes, wide_paths_available()) << row.what;
        if (km.ones_valid) {
            EXPECT_EQ(bits(km.ones_value), bits(transform_kernel(calc_model, 1e-30f))) << row.what;
        }
    }
}

// The cut rests on the exponential never rising as its argument falls, over
// the arguments the kernel meets: a sweep over [-104, 0] (every float is
// checked by scripts/check_expf.sh, against the library).
TEST(exp_float, monotone_on_the_kernel_range)
{
    float previous = exp_float(0.0f);
    for (float x = -0x1p-30f; x > -104.0f; x = x * 1.0001f - 0x1p-40f) {
        const float e = exp_float(x);
        ASSERT_LE(e, previous) << x;
        previous = e;
    }
    EXPECT_EQ(exp_float(-104.0f), 0.0f);
}

}  // namespace
