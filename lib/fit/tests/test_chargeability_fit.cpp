// SPDX-License-Identifier: Apache-2.0
// The chargeability fit on synthetic soundings with chargeabilities of
// 0.5 mV/V noise: every true chargeability within its range, and a layer the
// readings do not reach with a range to both bounds. The ranges are those
// of the chargeabilities for the resistivity model the fit is given; they
// do not take in the resistivity model's own uncertainty, so the fit here
// is given the true one (the resistivities fitted to resistances with 2 %
// noise shift the chargeabilities by more than their ranges).
#include <gtest/gtest.h>

#include <random>

#include "apparent_chargeability.h"
#include "chargeability_fit.h"
#include "fit_engine.h"
#include "global_fit.h"
#include "joint_fit.h"
#include "synthetic.h"

namespace {

// The readings of s with the chargeabilities of truth (mV/V) and noise of
// sd mV/V, each reading's error given as sd.
void add_chargeabilities(sounding& s, array_kind a, const layer_model& truth, double sd, unsigned seed)
{
    sounding calc = s;
    chargeability_pass(truth, a, calc);
    std::mt19937 gen(seed);
    std::normal_distribution<double> gauss(0.0, sd);
    for (int i = 1; i <= s.n; ++i) {
        measurement& x = s.m[static_cast<std::size_t>(i)];
        x.has_ma = true;
        calc.m[static_cast<std::size_t>(i)].has_ma = true;
    }
    chargeability_pass(truth, a, calc);
    for (int i = 1; i <= s.n; ++i) {
        measurement& x = s.m[static_cast<std::size_t>(i)];
        x.ma = static_cast<float>(calc.m[static_cast<std::size_t>(i)].ma_calculated + gauss(gen));
        x.ma_error = static_cast<float>(sd);
    }
}

struct ip_case {
    int array;
    layer_model truth;
    std::vector<float> m;  // mV/V, layers 1..nl
    int unseen;            // a layer the readings do not reach (0: none)
};

TEST(chargeability_fit, true_chargeabilities_within_their_ranges)
{
    const ip_case cases[] = {
        {3, synthetic_model({100, 20, 300}, {4, 15}), {5, 80, 10}, 0},
        {1, synthetic_model({100, 20, 300, 50}, {3, 10, 25}), {10, 60, 5, 30}, 0},
        {2, synthetic_model({50, 200, 10, 100, 100}, {2, 6, 12, 4000}), {2, 5, 120, 10, 200}, 5},
    };
    for (const ip_case& c : cases) {
        layer_model truth = c.truth;
        truth.has_m = true;
        for (std::size_t i = 0; i < c.m.size(); ++i) truth.m[i + 1] = c.m[i];
        chargeability_request r;
        r.array_type = array_of_digit(c.array);
        r.snd = synthetic_sounding(c.array, 25, truth, 0.02, 11, 300.0f);
        add_chargeabilities(r.snd, r.array_type, truth, 0.5, 5);
        r.model = truth;
        r.model.has_m = false;
        ASSERT_EQ(chargeability_problem(r), "");
        const chargeability_result got = fit_chargeability(r);
        EXPECT_LT(got.ip.chi_square, 2.0) << "array " << c.array;
        for (int i = 1; i <= truth.nl; ++i) {
            const chargeability_range& g = got.ranges[static_cast<std::size_t>(i)];
            const double t = truth.m[static_cast<std::size_t>(i)];
            ASSERT_TRUE(g.computed);
            EXPECT_LE(g.low, got.model.m[static_cast<std::size_t>(i)]);
            EXPECT_GE(g.high, got.model.m[static_cast<std::size_t>(i)]);
            // The truth, within the ranges widened by the 1.5 % of their
            // narrowing.
            const double slack = 0.015 * (g.high - g.low) + 0.01;
            EXPECT_GE(t, g.low - slack) << "array " << c.array << " layer " << i;
            EXPECT_LE(t, g.high + slack) << "array " << c.array << " layer " << i;
            if (i == c.unseen) {
                EXPECT_TRUE(g.low_at_bound && g.high_at_bound) << "array " << c.array << " layer " << i;
            }
        }
    }
}

TEST(chargeability_fit, held_values_and_problems)
{
    layer_model truth = synthetic_model({100, 20, 300}, {4, 15});
    truth.has_m = true;
    truth.m = {0, 5, 80, 10};
    chargeability_request r;
    r.array_type = array_kind::symmetric;
    r.snd = synthetic_sounding(3, 20, truth);
    r.model = truth;
    EXPECT_NE(chargeability_problem(r), "");  // no reading has a chargeability
    add_chargeabilities(r.snd, r.array_type, truth, 0.5, 3);
    r.model.m = {0, 5, 0, 25};
    r.held[3] = true;
    r.equivalence = 0;
    const chargeability_result got = fit_chargeability(r);
    EXPECT_EQ(got.model.m[3], 25.0f);
    EXPECT_FALSE(got.ranges[3].computed);
    r.model.m[3] = 1000;
    EXPECT_NE(chargeability_problem(r), "");
    r.model.m[3] = 25;
    r.unit = ip_unit::percent;
    EXPECT_NE(chargeability_problem(r), "");  // readings in mV/V
}

}  // namespace

namespace {

// The joint fit, with the resistivities fitted to resistances with 2 %
// noise: the chargeabilities' ranges of the joint problem take in the
// resistivity model's uncertainty, so every true chargeability lies within
// its range, where the ranges for the fitted resistivity model alone may
// miss it; its misfit is never above the separate fits'.
TEST(joint_fit, true_chargeabilities_within_their_joint_ranges)
{
    const ip_case cases[] = {
        {3, synthetic_model({100, 20, 300}, {4, 15}), {5, 80, 10}, 0},
        {1, synthetic_model({100, 20, 300, 50}, {3, 10, 25}), {10, 60, 5, 30}, 0},
        {2, synthetic_model({50, 200, 10, 100}, {2, 6, 12}), {2, 5, 120, 10}, 0},
    };
    for (const ip_case& c : cases) {
        layer_model truth = c.truth;
        truth.has_m = true;
        for (std::size_t i = 0; i < c.m.size(); ++i) truth.m[i + 1] = c.m[i];
        fit_request fr;
        fr.set = synthetic_settings(c.array, truth.nl);
        fr.snd = synthetic_sounding(c.array, 25, truth, 0.02, 11, 300.0f);
        add_chargeabilities(fr.snd, fr.set.array_type, truth, 0.5, 5);
        for (int i = 1; i <= fr.snd.n; ++i) fr.snd.m[static_cast<std::size_t>(i)].error = 0.02f;
        fr.start = truth;
        for (int i = 1; i <= truth.nl; ++i) fr.start.r[static_cast<std::size_t>(i)] *= 1.3f;
        fr.bounds = physical_bounds(fr.set, fr.snd, fr.start, fr.held);
        ASSERT_EQ(fit_problem(fr), "");
        const fit_result rf = fit_model(fr);
        chargeability_request r;
        r.array_type = fr.set.array_type;
        r.snd = fr.snd;
        r.model = rf.model;
        ASSERT_EQ(joint_problem(fr, r), "");
        const chargeability_result after = fit_chargeability(r);
        const joint_result j = joint_fit(fr, rf, r, after);
        EXPECT_LE(j.misfit, 1.0 + 1e-6) << "array " << c.array;
        for (int i = 1; i <= truth.nl; ++i) {
            const chargeability_range& g = j.ip.ranges[static_cast<std::size_t>(i)];
            const double t = truth.m[static_cast<std::size_t>(i)];
            ASSERT_TRUE(g.computed);
            const double slack = 0.015 * (g.high - g.low) + 0.01;
            EXPECT_GE(t, g.low - slack) << "array " << c.array << " layer " << i;
            EXPECT_LE(t, g.high + slack) << "array " << c.array << " layer " << i;
        }
    }
}

}  // namespace
