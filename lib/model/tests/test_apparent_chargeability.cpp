// SPDX-License-Identifier: Apache-2.0
// Apparent chargeability by Seigel's relation: the homogeneous chargeable
// earth, a chargeable layer seen or not, the pass over a sounding in its
// unit, and the misfit's words.
#include <gtest/gtest.h>

#include <cmath>

#include "apparent_chargeability.h"
#include "arrays.h"
#include "ip_misfit.h"
#include "model_fixture.h"

namespace {

// One reading of each array at distance x.
measurement reading(array_kind a, float x)
{
    measurement m;
    switch (a) {
    case array_kind::pole_pole: m.spacing = x; break;
    case array_kind::dipole_dipole:
        m.spacing = x;
        m.inner = x / 3.0f;
        m.plot_distance = dipole_centre(m);
        break;
    case array_kind::symmetric:
        m.spacing = x;
        m.inner = x / 5.0f;
        break;
    case array_kind::four_pole:
        m.c_plus = 0;
        m.c_minus = 3 * x;
        m.p_plus = 0.7f * x;
        m.p_minus = 1.8f * x;
        m.spacing = x;
        break;
    }
    return m;
}

TEST(apparent_chargeability, homogeneous_earth_gives_its_chargeability)
{
    for (int n : {2, 4, 10}) {
        calc_model = {};
        calc_model.nlayer = n;
        layer_chargeabilities m{};
        for (int i = 1; i <= n; ++i) {
            calc_model.rho[static_cast<std::size_t>(i)] = 37.5f;
            calc_model.thk[static_cast<std::size_t>(i)] = 0.5f * static_cast<float>(i);
            m[static_cast<std::size_t>(i)] = 0.085f;
        }
        for (array_kind a : every_array)
            for (float x : {0.3f, 7.3f, 100.0f, 5000.0f})
                EXPECT_NEAR(apparent_chargeability(calc_model, m, a, reading(a, x)), 0.085f, 2e-6f)
                    << "array " << array_digit(a) << " layers " << n << " x " << x;
    }
}

TEST(apparent_chargeability, buried_chargeable_layer_seen_at_depth)
{
    // A chargeable layer of 100 mV/V from 10 m to 20 m under an inert cover:
    // near nothing at short spacings, more than half its own far out in
    // the middle, and nothing once the inert half-space dominates.
    set_calc_model({100, 100, 100}, {10, 10});
    layer_chargeabilities m{};
    m[2] = 0.1f;
    for (array_kind a : every_array) {
        const float near = apparent_chargeability(calc_model, m, a, reading(a, 0.5f));
        const float mid = apparent_chargeability(calc_model, m, a, reading(a, 20.0f));
        const float far = apparent_chargeability(calc_model, m, a, reading(a, 5000.0f));
        EXPECT_LT(near, 0.005f) << array_digit(a);
        EXPECT_GT(mid, 0.01f) << array_digit(a);
        EXPECT_LT(mid, 0.1f) << array_digit(a);
        EXPECT_LT(far, 0.002f) << array_digit(a);
        EXPECT_GE(far, 0.0f) << array_digit(a);
    }
}

TEST(chargeability_pass, readings_in_their_unit_others_untouched)
{
    layer_model model;
    model.nl = 3;
    model.d[1] = 5;
    model.d[2] = 15;
    model.r = {0, 50, 50, 50};
    model.has_m = true;
    model.m_unit = ip_unit::percent;
    model.m = {0, 4, 4, 4};  // 4 %, homogeneous
    sounding s;
    s.n = 3;
    for (int i = 1; i <= 3; ++i) s.m[static_cast<std::size_t>(i)] = reading(array_kind::symmetric, 3.0f * i);
    s.m[1].has_ma = true;
    s.m[1].ma_unit = ip_unit::mv_per_v;
    s.m[3].has_ma = true;
    s.m[3].ma_unit = ip_unit::percent;
    s.m[2].ma_calculated = -7;  // no chargeability: left alone
    chargeability_pass(model, array_kind::symmetric, s);
    EXPECT_NEAR(s.m[1].ma_calculated, 40.0f, 1e-3f);
    EXPECT_NEAR(s.m[3].ma_calculated, 4.0f, 1e-4f);
    EXPECT_EQ(s.m[2].ma_calculated, -7.0f);
}

TEST(ip_misfit, rms_in_unit_and_weighted_words)
{
    sounding s;
    s.n = 4;
    const float obs[] = {0, 10, 12, 14, 16};
    const float calc[] = {0, 11, 11, 14, 0};
    for (int i = 1; i <= 4; ++i) {
        measurement& x = s.m[static_cast<std::size_t>(i)];
        x.has_ma = i != 4;
        x.ma = obs[i];
        x.ma_calculated = calc[i];
    }
    ip_misfit f = chargeability_misfit(s);
    EXPECT_EQ(f.used, 3);
    EXPECT_NEAR(f.rms, std::sqrt(2.0 / 3.0), 1e-12);
    EXPECT_EQ(ip_misfit_words(f), "IP RMS 0.82 mV/V (unweighted)");
    // One error of 0.5 given: the others take it as the median.
    s.m[2].ma_error = 0.5f;
    f = chargeability_misfit(s);
    EXPECT_TRUE(f.weighted);
    EXPECT_NEAR(f.chi_square, 2.0 / 0.25 / 3.0, 1e-9);
    EXPECT_EQ(ip_misfit_words(f), "IP RMS 0.82 mV/V, weighted misfit 2.67 (chi-square per reading)");
    // A masked reading counts in neither.
    s.m[1].masked = true;
    f = chargeability_misfit(s);
    EXPECT_EQ(f.used, 2);
    EXPECT_NEAR(f.rms, std::sqrt(0.5), 1e-12);
}

}  // namespace
