// SPDX-License-Identifier: Apache-2.0
// Apparent resistivity by array type: the homogeneous earth, the published
// two- and three-layer figures, the image series, dispatch and reuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "arrays.h"
#include "model_fixture.h"
#include "resistivity_transform.h"

namespace {

// |got - expected| within half a unit of the last digit printed.
void expect_figure(float got, double expected, double half_unit, const char* what, float at)
{
    EXPECT_NEAR(got, expected, half_unit) << what << " at " << at;
}

TEST(arrays, homogeneous_earth_gives_its_resistivity)
{
    for (int n = 2; n <= 10; ++n) {
        calc_model = {};
        calc_model.nlayer = n;
        for (int i = 1; i <= n; ++i) {
            calc_model.rho[i] = 37.5f;
            calc_model.thk[i] = 0.5f * static_cast<float>(i);
        }
        for (float x : {0.01f, 1.0f, 7.3f, 100.0f, 1e5f}) {
            EXPECT_EQ(pole_pole_rho(calc_model, x), 37.5f) << "n " << n << " x " << x;
            EXPECT_NEAR(general_rho(calc_model, x, x / 3.0f), 37.5, 37.5 * 2e-6) << "n " << n << " s " << x;
            EXPECT_NEAR(dipole_dipole_rho(calc_model, x, x / 3.0f), 37.5, 37.5 * 2e-6) << "n " << n << " s " << x;
            EXPECT_NEAR(four_pole_rho(calc_model, 0, 3 * x, 0.7f * x, 1.8f * x), 37.5, 37.5 * 2e-6)
                << "n " << n << " x " << x;
        }
    }
}

TEST(pole_pole_rho, two_layers)
{
    set_calc_model({100, 10}, {10});
    expect_figure(pole_pole_rho(calc_model, 1), 94.03, 0.005, "100/10", 1);
    expect_figure(pole_pole_rho(calc_model, 10), 48.04, 0.005, "100/10", 10);
    expect_figure(pole_pole_rho(calc_model, 100), 10.11, 0.005, "100/10", 100);
    expect_figure(pole_pole_rho(calc_model, 1000), 10.00, 0.005, "100/10", 1000);
    set_calc_model({10, 100}, {10});
    expect_figure(pole_pole_rho(calc_model, 1), 11.70, 0.005, "10/100", 1);
    expect_figure(pole_pole_rho(calc_model, 10), 26.04, 0.005, "10/100", 10);
    expect_figure(pole_pole_rho(calc_model, 100), 75.6, 0.05, "10/100", 100);
    expect_figure(pole_pole_rho(calc_model, 1000), 99.1, 0.05, "10/100", 1000);
}

TEST(pole_pole_rho, resistive_top_and_bottom_far_out)
{
    // The backward sweep runs to I = 1 in single precision; the value holds.
    set_calc_model({100, 10, 100}, {5, 10});
    expect_figure(pole_pole_rho(calc_model, 10000), 99.989, 0.0005, "100/10/100", 10000);
}

// Two layers have the exact image series
//   rho_a = rho1 (1 + 2 sum_n k^n r / sqrt(r^2 + (2 n h)^2)), k = (rho2-rho1)/(rho2+rho1).
double image_series(double rho1, double rho2, double h, double r)
{
    const double k = (rho2 - rho1) / (rho2 + rho1);
    double sum = 0.0;
    double kn = k;
    for (int n = 1; std::fabs(kn) > 1e-17; ++n, kn *= k)
        sum += kn * r / std::sqrt(r * r + (2.0 * n * h) * (2.0 * n * h));
    return rho1 * (1.0 + 2.0 * sum);
}

TEST(pole_pole_rho, matches_the_image_series)
{
    // Largest relative error measured over this grid: 2.8e-5, for 100 over
    // 1 ohm-m far out (r near 940 h), where rho_a is near rho2 = rho1/100 and
    // r*H + 1 cancels to a hundredth; 1.1e-5 for 100 over 3, below 5e-6 for
    // every smaller contrast.
    constexpr double bound = 3.5e-5;
    const float h = 10.0f;
    double worst = 0.0;
    for (float ratio : {0.01f, 0.03f, 0.1f, 0.3f, 0.5f, 2.0f, 3.0f, 10.0f, 30.0f, 100.0f}) {
        set_calc_model({100.0f, 100.0f * ratio}, {h});
        for (float r = h / 10.0f; r <= 1000.0f * h * 1.0001f; r *= 1.25f) {
            const double exact = image_series(100.0, 100.0 * ratio, h, r);
            const double err = std::fabs(pole_pole_rho(calc_model, r) / exact - 1.0);
            worst = std::max(worst, err);
            EXPECT_LT(err, bound) << "rho2/rho1 " << ratio << " r " << r;
        }
    }
    std::printf("largest relative error against the image series: %.2g\n", worst);
}

TEST(general_rho, two_layers_schlumberger)
{
    set_calc_model({100, 10}, {10});
    expect_figure(general_rho(calc_model, 3, 1), 99.57, 0.005, "s", 3);
    expect_figure(general_rho(calc_model, 10, 1), 87.07, 0.005, "s", 10);
    expect_figure(general_rho(calc_model, 30, 1), 27.62, 0.005, "s", 30);
    // Strict single precision gives 10.3350 (the exact physics is 10.3363).
    expect_figure(general_rho(calc_model, 100, 1), 10.3350, 0.00005, "s", 100);
}

TEST(dipole_dipole_rho, two_layers)
{
    set_calc_model({100, 10}, {10});
    const struct {
        int n;
        double expected, half_unit;
    } rows[] = {{1, 101.8, 0.05}, {2, 98.04, 0.005}, {4, 69.05, 0.005}, {8, 23.72, 0.005}};
    for (const auto& row : rows) {
        const float t = 2.5f * static_cast<float>(row.n);
        expect_figure(dipole_dipole_rho(calc_model, t + 5.0f, t), row.expected, row.half_unit, "N", row.n);
    }
}

TEST(four_pole_rho, symmetric_layout_is_the_general_array)
{
    set_calc_model({100, 10}, {10});
    // The differences of the potentials cancel more as s/t grows: measured
    // 7e-7 relative at s/t = 100.
    for (float s : {3.0f, 10.0f, 30.0f, 100.0f}) {
        const float general = general_rho(calc_model, s, 1.0f);
        EXPECT_NEAR(four_pole_rho(calc_model, -s, s, -1.0f, 1.0f), general, std::fabs(general) * 1e-6) << s;
        // Reciprocity: current and potential pairs exchanged.
        EXPECT_NEAR(four_pole_rho(calc_model, -1.0f, 1.0f, -s, s), general, std::fabs(general) * 1e-6) << s;
    }
}

measurement geometry(float spacing, float inner, float cp = 0, float cm = 0, float pp = 0,
                     float pm = 0)
{
    measurement m;
    m.spacing = spacing;
    m.inner = inner;
    m.c_plus = cp;
    m.c_minus = cm;
    m.p_plus = pp;
    m.p_minus = pm;
    return m;
}

TEST(calculated_rho, dispatches_on_the_array_type)
{
    set_calc_model({100, 10, 300}, {4, 20});
    const measurement m = geometry(12, 3, -20, 25, 2, 9);
    EXPECT_EQ(bits(calculated_rho(calc_model, array_kind::pole_pole, m)), bits(pole_pole_rho(calc_model, 12)));
    EXPECT_EQ(bits(calculated_rho(calc_model, array_kind::dipole_dipole, m)), bits(dipole_dipole_rho(calc_model, 12, 3)));
    EXPECT_EQ(bits(calculated_rho(calc_model, array_kind::symmetric, m)), bits(general_rho(calc_model, 12, 3)));
    EXPECT_EQ(bits(calculated_rho(calc_model, array_kind::four_pole, m)), bits(four_pole_rho(calc_model, -20, 25, 2, 9)));
}

TEST(curve_point_rho, reuse_rule)
{
    set_calc_model({100, 10}, {10});
    constexpr float previous = 123.25f;  // a value no model here gives
    const measurement prev = geometry(20, 2, -20, 20, -2, 2);
    const struct {
        const char* what;
        int type;
        measurement cur;
        bool reused;
    } rows[] = {
        {"type 1 same spacing", 1, geometry(20, 5), true},
        {"type 1 other spacing", 1, geometry(21, 2, -20, 20, -2, 2), false},
        {"type 2 same spacing", 2, geometry(20, 4), true},
        {"type 2 other spacing", 2, geometry(25, 2), false},
        // The inner distance is not compared.
        {"type 3 same spacing, other inner", 3, geometry(20, 5), true},
        {"type 3 other spacing, same inner", 3, geometry(30, 2), false},
        {"type 4 same positions", 4, geometry(99, 9, -20, 20, -2, 2), true},
        {"type 4 other C+", 4, geometry(20, 2, -21, 20, -2, 2), false},
        {"type 4 other C-", 4, geometry(20, 2, -20, 21, -2, 2), false},
        {"type 4 other P+", 4, geometry(20, 2, -20, 20, -3, 2), false},
        {"type 4 other P-", 4, geometry(20, 2, -20, 20, -2, 3), false},
    };
    for (const auto& row : rows) {
        const curve_point got = curve_point_rho(calc_model, array_of_digit(row.type), prev, row.cur, previous);
        EXPECT_EQ(got.reused, row.reused) << row.what;
        const float expected = row.reused ? previous : calculated_rho(calc_model, array_of_digit(row.type), row.cur);
        EXPECT_EQ(bits(got.value), bits(expected)) << row.what;
    }
}

}  // namespace
