// SPDX-License-Identifier: Apache-2.0
// The layer count on synthetic earths of 2-6 layers with 2-3 % noise: the
// misfit never rises with the count, a count with a parameter at a bound is
// still recommended when the data ask for it, and (the sweep over 25
// earths, run with ROVA_SWEEPS=1 in the environment) the recommendation is
// right at least as often as the BIC alone, right on every easy earth, and
// never under-fits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "global_fit.h"
#include "initial_model.h"
#include "layer_count.h"
#include "synthetic.h"

namespace {

struct earth {
    int array_type;
    std::vector<float> rho;
    std::vector<float> depth;
    bool easy;       // contrasts and thicknesses well within resolution
    double noise;
};

fit_request request_of(const earth& e, unsigned seed)
{
    layer_model truth;
    truth.nl = static_cast<int>(e.rho.size());
    for (std::size_t i = 0; i < e.rho.size(); ++i) truth.r[i + 1] = e.rho[i];
    for (std::size_t k = 0; k < e.depth.size(); ++k) truth.d[k + 1] = e.depth[k];
    fit_request r;
    r.set = synthetic_settings(e.array_type, truth.nl);
    r.set.xmax = 2000;
    r.snd = synthetic_sounding(e.array_type, 30, truth, e.noise, seed, 800.0f);
    r.start = data_start(r.set, r.snd, truth.nl);
    r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
    return r;
}

layer_count_result counts_of(const fit_request& r)
{
    return choose_layer_count(r, 2, 6);
}

void expect_rms_never_rises(const layer_count_result& c, const std::string& what)
{
    for (std::size_t k = 1; k < c.rows.size(); ++k)
        EXPECT_LE(c.rows[k].fit.best.rms, c.rows[k - 1].fit.best.rms * (1 + 1e-6))
            << what << ": " << c.rows[k].nl << " layers fit worse than " << c.rows[k - 1].nl;
}

// A thin conductor at 10 m under 100 ohm-m over a resistive basement: three
// layers, the thin one near a bound of its equivalence; the count is
// recommended and its RMS is the noise's, not a two-layer misfit.
TEST(layer_count, thin_conductor_counts_though_at_a_bound)
{
    const earth e{3, {100, 8, 400}, {10, 12}, false, 0.01};
    const layer_count_result c = counts_of(request_of(e, 3));
    expect_rms_never_rises(c, "thin conductor");
    EXPECT_EQ(c.recommended, 3);
    for (const layer_count_row& row : c.rows)
        if (row.nl == c.recommended) {
            EXPECT_LT(row.fit.best.rms, 2.0);
            EXPECT_EQ(row.at_bound, !row.bound_names.empty());
        }
}

const earth earths[] = {
    {3, {100, 10}, {10}, true, 0.02},
    {1, {20, 500}, {5}, true, 0.03},
    {3, {100, 60}, {5}, false, 0.02},
    {4, {30, 300}, {40}, true, 0.03},
    {3, {100, 10, 300}, {4, 15}, true, 0.02},
    {2, {50, 500, 20}, {3, 20}, true, 0.03},
    {3, {200, 20, 200}, {10, 12}, false, 0.02},
    {4, {30, 100, 1000}, {5, 30}, false, 0.03},
    {3, {100, 10, 300}, {20, 22}, false, 0.02},
    {1, {80, 8, 800}, {2, 12}, true, 0.03},
    {3, {500, 50, 5}, {5, 40}, true, 0.02},
    {2, {10, 100, 10}, {3, 30}, true, 0.03},
    {3, {100, 40, 100}, {5, 10}, false, 0.02},
    {3, {120, 30, 260, 12}, {1.8f, 9.3f, 44}, true, 0.02},
    {1, {100, 20, 200, 10}, {3, 10, 50}, true, 0.03},
    {2, {300, 30, 300, 30}, {2, 8, 40}, true, 0.02},
    {4, {50, 150, 20, 500}, {2, 6, 30}, false, 0.03},
    {3, {100, 50, 25, 12}, {3, 12, 50}, false, 0.02},
    {3, {20, 200, 20, 200}, {2, 4, 40}, false, 0.03},
    {3, {100, 10, 400, 20, 2000}, {2, 8, 30, 120}, true, 0.02},
    {1, {300, 30, 300, 30, 300}, {1.5f, 6, 25, 100}, false, 0.03},
    {2, {50, 200, 20, 500, 10}, {2, 8, 30, 100}, false, 0.02},
    {4, {100, 30, 100, 30, 100}, {2, 6, 20, 80}, false, 0.03},
    {3, {100, 10, 500, 20, 800, 5}, {1.5f, 4, 12, 40, 150}, false, 0.02},
    {1, {1000, 100, 1000, 50, 500, 20}, {2, 6, 20, 60, 200}, false, 0.03},
};

// The count a statistic alone would take (the least of it over the rows).
int least_of(const layer_count_result& c, double layer_count_row::*statistic)
{
    int best = 0;
    double least = 0;
    for (const layer_count_row& row : c.rows)
        if (best == 0 || row.*statistic < least) best = row.nl, least = row.*statistic;
    return best;
}

TEST(layer_count, sweep_of_synthetic_earths)
{
    if (std::getenv("ROVA_SWEEPS") == nullptr)
        GTEST_SKIP() << "the sweep of 25 earths runs with ROVA_SWEEPS=1 in the environment";
    int right = 0, bic_right = 0, aicc_right = 0, cases = 0, ties = 0;
    unsigned seed = 11;
    for (const earth& e : earths) {
        const int truth = static_cast<int>(e.rho.size());
        const layer_count_result c = counts_of(request_of(e, seed++));
        ++cases;
        const std::string what = std::to_string(truth) + " layers, array " +
                                 std::to_string(e.array_type) + (e.easy ? ", easy" : ", edge");
        expect_rms_never_rises(c, what);
        right += c.recommended == truth;
        ties += !c.near_ties.empty();
        bic_right += least_of(c, &layer_count_row::bic) == truth;
        aicc_right += least_of(c, &layer_count_row::aicc) == truth;
        if (e.easy) {
            EXPECT_EQ(c.recommended, truth) << what;
        }
        double true_rms = 0, chosen_rms = 0;
        std::string line;
        for (const layer_count_row& row : c.rows) {
            if (row.nl == truth) true_rms = row.fit.best.rms;
            if (row.nl == c.recommended) chosen_rms = row.fit.best.rms;
            char cell[64];
            std::snprintf(cell, sizeof cell, " %d:%.3f%s", row.nl, row.fit.best.rms, row.at_bound ? "b" : "");
            line += cell;
        }
        EXPECT_LE(chosen_rms, 1.15 * true_rms) << what << ": under-fits";
        std::printf("%-28s recommended %d (BIC %d, AICc %d)%s%s\n", what.c_str(), c.recommended,
                    least_of(c, &layer_count_row::bic), least_of(c, &layer_count_row::aicc), line.c_str(),
                    c.near_ties.empty() ? "" : " near tie");
    }
    std::printf("right: recommendation %d, BIC %d, AICc %d of %d; near ties %d\n", right, bic_right,
                aicc_right, cases, ties);
    EXPECT_GE(right, bic_right);
}

}  // namespace

namespace {

// The default box: a resistive basement beyond ten times the greatest
// apparent resistivity lies inside it and the fit finds it there, not on a bound; a
// sounding of values all below 0.01 ohm-m has a box (down to what a report
// stores) and is fitted; a reading below that is named.
TEST(physical_bounds, basement_beyond_the_data_and_tiny_values)
{
    fit_request r;
    r.set = synthetic_settings(3, 2);
    r.set.xmax = 2000;
    const layer_model truth = synthetic_model({50, 5000}, {20});
    r.snd = synthetic_sounding(3, 25, truth, 0.0, 1, 200.0f);
    r.start = data_start(r.set, r.snd, 2);
    r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
    double greatest = 0;
    for (int i = 1; i <= r.snd.n; ++i) greatest = std::max(greatest, double(r.snd.m[std::size_t(i)].observed));
    EXPECT_GT(5000, 10 * greatest);  // the basement is beyond ten times the readings
    EXPECT_GE(r.bounds.rho_high, 1000 * greatest * 0.999);
    const global_fit_result g = global_fit(r);
    EXPECT_NEAR(g.best.model.r[2] / 5000.0, 1.0, 0.05);
    EXPECT_FALSE(g.best.parameters[1].at_bound);

    fit_request tiny = r;
    for (int i = 1; i <= tiny.snd.n; ++i) tiny.snd.m[std::size_t(i)].observed *= 1e-6f;
    tiny.start = data_start(tiny.set, tiny.snd, 2);
    tiny.bounds = physical_bounds(tiny.set, tiny.snd, tiny.start, tiny.held);
    EXPECT_EQ(unstorable_reading(tiny.snd), "");
    EXPECT_LT(tiny.bounds.rho_low, 5e-5);
    ASSERT_EQ(fit_problem(tiny), "");
    EXPECT_LT(global_fit(tiny).best.rms, 0.5);
    tiny.snd.m[4].observed = 1e-7f;
    EXPECT_EQ(unstorable_reading(tiny.snd),
              "reading 4 reads 1e-07 ohm-m, below the least resistivity a report stores (1e-06); "
              "mask it (--mask 4) or check its unit");
    tiny.snd.m[4].masked = true;
    EXPECT_EQ(unstorable_reading(tiny.snd), "");
}

}  // namespace

namespace {

// A noise-free four-layer pole-pole earth from the form's initial model and
// the default global start (with the data's curve cut into four): the fit
// reaches the earth's misfit.
fit_request pole_pole_request(const layer_model& truth)
{
    fit_request r;
    r.set = synthetic_settings(1, 4);
    r.snd = synthetic_sounding(1, 20, truth, 0.0, 1, 400.0f);
    initial_model(r.set, r.start);
    r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
    return r;
}

// Two earths of 100/20/200/10-like contrasts with thin middle layers, which
// 14 spread starts missed (ending at 0.79 % and 2.26 %).
TEST(global_fit, four_layer_pole_pole_reaches_the_earth)
{
    const layer_model pole_pole_earths[] = {
        synthetic_model({153.3f, 50.1f, 241.7f, 15.6f}, {2.65f, 4.76f, 12.68f}),
        synthetic_model({52.5f, 8.3f, 196.6f, 2.32f}, {1.24f, 3.74f, 5.75f}),
    };
    for (const layer_model& truth : pole_pole_earths) {
        const global_fit_result g = global_fit(pole_pole_request(truth));
        EXPECT_LT(g.best.rms, 0.01) << truth.r[1];
        EXPECT_NEAR(g.best.model.d[1] / truth.d[1], 1.0, 0.01) << truth.r[1];
    }
}

// The sweep: 150 seeded earths of such contrasts, every one reaching its
// misfit (ROVA_SWEEPS=1).
TEST(global_fit, four_layer_pole_pole_sweep)
{
    if (std::getenv("ROVA_SWEEPS") == nullptr)
        GTEST_SKIP() << "the sweep of 150 pole-pole earths runs with ROVA_SWEEPS=1 in the environment";
    std::mt19937 gen(5);
    std::uniform_real_distribution<double> u(0, 1);
    int missed = 0;
    for (int c = 0; c < 150; ++c) {
        const float base = static_cast<float>(50 * std::pow(4.0, u(gen)));
        const float r2 = base / static_cast<float>(3 + 8 * u(gen));
        const float r3 = base * static_cast<float>(1 + 3 * u(gen));
        const float r4 = r2 / static_cast<float>(1 + 3 * u(gen));
        const float d1 = static_cast<float>(1 + 5 * u(gen));
        const float d2 = d1 * static_cast<float>(1.5 + 4 * u(gen));
        const float d3 = d2 * static_cast<float>(1.5 + 4 * u(gen));
        const global_fit_result g = global_fit(pole_pole_request(synthetic_model({base, r2, r3, r4}, {d1, d2, d3})));
        if (g.best.rms > 0.01) {
            ++missed;
            std::printf("%g %g %g %g / %g %g %g: RMS %.5f %%\n", base, r2, r3, r4, d1, d2, d3, g.best.rms);
        }
    }
    EXPECT_EQ(missed, 0);
}

}  // namespace
