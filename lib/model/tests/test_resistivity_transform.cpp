// SPDX-License-Identifier: Apache-2.0
// Making the forward model from the layer model, and the resistivity transform
// against the hyperbolic-tangent recurrence it stands for.
#include <gtest/gtest.h>

#include <cmath>

#include "model_fixture.h"
#include "arrays.h"
#include "resistivity_transform.h"

namespace {

TEST(make_forward_model, thicknesses_from_depths)
{
    layer_model lm;
    lm.nl = 10;
    for (int i = 1; i <= 10; ++i)
        lm.r[i] = 10.0f * static_cast<float>(i);
    const float depth[] = {0, 1.5f, 4, 4, 10, 20, 21, 50, 75, 100};  // d[1..9], d[3] = d[2]
    for (int i = 1; i <= 9; ++i)
        lm.d[i] = depth[i];
    calc_model = {};
    calc_model = make_forward_model(lm);
    EXPECT_EQ(calc_model.nlayer, 10);
    const float thk[] = {0, 1.5f, 2.5f, 0, 6, 10, 1, 29, 25, 25};
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(calc_model.thk[i], thk[i]) << "thk " << i;
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(calc_model.rho[i], lm.r[i]) << "rho " << i;

    // Refilled with fewer layers.
    lm.nl = 3;
    lm.d[1] = 7;
    lm.d[2] = 9;
    calc_model = make_forward_model(lm);
    EXPECT_EQ(calc_model.nlayer, 3);
    EXPECT_EQ(calc_model.thk[1], 7.0f);
    EXPECT_EQ(calc_model.thk[2], 2.0f);
}

// T1/rho1 by the tanh recurrence in double precision.
double tanh_recurrence(double lambda)
{
    const int n = calc_model.nlayer;
    double t = calc_model.rho[n];
    for (int m = n - 1; m >= 1; --m) {
        const double rho = calc_model.rho[m];
        const double th = std::tanh(lambda * calc_model.thk[m]);
        t = (t + rho * th) / (1.0 + t * th / rho);
    }
    return t / calc_model.rho[1];
}

TEST(resistivity_transform, matches_the_tanh_recurrence)
{
    const struct {
        std::initializer_list<float> rho, thk;
    } models[] = {
        {{100, 10}, {10}},
        {{10, 100}, {0}},
        {{100, 10, 100}, {5, 10}},
        {{30, 300, 3, 3000, 30}, {1, 2, 40, 100}},
        {{100, 20, 300, 50, 500, 10, 200, 30, 1000, 100}, {1, 1, 2, 4, 8, 16, 32, 64, 128}},
    };
    for (const auto& model : models) {
        set_calc_model(model.rho, model.thk);
        for (float lambda = 1e-6f; lambda < 1e3f; lambda *= 1.9f) {
            const double exact = tanh_recurrence(lambda);
            EXPECT_NEAR(resistivity_transform(calc_model, lambda) / exact, 1.0, 2e-6)
                << "n " << calc_model.nlayer << " lambda " << lambda;
        }
    }
}

// Two layers: the one step, with K, u and W rounded in that order.
TEST(resistivity_transform, two_layers_is_one_step)
{
    set_calc_model({100, 10}, {10});
    for (float lambda : {0.001f, 0.03f, 0.1f, 0.7f}) {
        const float k = 90.0f / 110.0f;
        const float u = k * std::exp(-2.0f * lambda * 10.0f);
        const float w = (1.0f - u) / (1.0f + u);
        EXPECT_EQ(bits(resistivity_transform(calc_model, lambda)), bits(w)) << "lambda " << lambda;
    }
}

TEST(transform_kernel, limits)
{
    // Homogeneous: exactly 0 everywhere.
    set_calc_model({40, 40, 40, 40}, {1, 10, 100});
    for (float lambda = 1e-12f; lambda < 1e6f; lambda *= 10.0f)
        EXPECT_EQ(transform_kernel(calc_model, lambda), 0.0f) << lambda;

    // Deep interfaces vanish at large lambda; the half-space shows at small.
    set_calc_model({100, 10}, {10});
    EXPECT_EQ(transform_kernel(calc_model, 10.0f), 0.0f);
    EXPECT_NEAR(transform_kernel(calc_model, 1e-9f), 10.0f / 100.0f - 1.0f, 1e-6);

    // Zero top thickness: the second layer shows at every lambda.
    set_calc_model({100, 10}, {0});
    EXPECT_NEAR(transform_kernel(calc_model, 1e6f), 10.0f / 100.0f - 1.0f, 1e-6);

    // Equal top and bottom: the kernel settles one rounding short of 0.
    set_calc_model({100, 10, 100}, {5, 10});
    for (float lambda : {1e-15f, 1e-12f, 1e-9f})
        EXPECT_EQ(transform_kernel(calc_model, lambda), -0x1p-24f) << lambda;
}

TEST(transform_kernel, block_is_bit_identical_to_one_point)
{
    set_calc_model({100, 20, 300, 50, 500, 10, 200, 30, 1000, 100},
                   {1, 1, 2, 4, 8, 16, 32, 64, 128});
    float lambda[kernel_block_max];
    for (int count = 1; count <= kernel_block_max; ++count) {
        for (float start = 1e-9f; start < 1e4f; start *= 3.1f) {
            for (int p = 0; p < count; ++p)
                lambda[p] = start * std::pow(1.22f, static_cast<float>(p));
            float value[kernel_block_max];
            transform_kernel_block(calc_model, lambda, value, count);
            for (int p = 0; p < count; ++p)
                ASSERT_EQ(bits(value[p]), bits(transform_kernel(calc_model, lambda[p])))
                    << "count " << count << " lambda " << lambda[p];
        }
    }
}

}  // namespace

namespace {

// Adjacent layers so far apart that K rounds to -1, resistive below: where
// the exponential is exactly 1.0f, 1 + u is zero in single precision. From
// that step up the exact form is taken, so the transform stays finite and
// close to the exact recurrence; a transform that meets such a point is
// taken with the exact kernel throughout. The pole-pole value at 30 m is then
// 16.850, what the filter gives in exact arithmetic; the image series of the
// same earth (1 ohm-m down to 30 m over 1.7e7) gives 16.826.
TEST(resistivity_transform, step_where_one_plus_u_is_zero)
{
    const struct {
        std::initializer_list<float> rho, thk;
    } models[] = {
        {{1, 1, 1.7e7f}, {10, 20}},
        {{1, 1.7e7f}, {10}},
        {{2e-3f, 1, 1.7e7f}, {0.5f, 15}},
    };
    for (const auto& model : models) {
        set_calc_model(model.rho, model.thk);
        // Below 2^-26 / 20 every exponential of these models is 1.0f.
        for (float lambda = 1e-14f; lambda < 7e-10f; lambda *= 1.7f) {
            const float t = resistivity_transform(calc_model, lambda);
            ASSERT_TRUE(std::isfinite(t)) << "lambda " << lambda;
            EXPECT_NEAR(t / tanh_recurrence(lambda), 1.0, 1e-5) << "lambda " << lambda;
        }
    }
    set_calc_model({1, 1, 1.7e7f}, {10, 20});
    EXPECT_NEAR(pole_pole_rho(calc_model, 30), 16.8496, 0.0005);
    for (float r = 0.1f; r < 1e5f; r *= 1.5f)
        EXPECT_TRUE(std::isfinite(pole_pole_rho(calc_model, r))) << "r " << r;
}

}  // namespace
