// SPDX-License-Identifier: Apache-2.0
// The fit engine on synthetic soundings of known models: recovery from a
// distant start for every array type and model size, the misfit reached with
// noise, and the equivalence ranges of a thin layer and of a thick one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "fit_engine.h"
#include "synthetic.h"

namespace {

const layer_model three = synthetic_model({100, 10, 300}, {5, 20});
const layer_model five = synthetic_model({100, 20, 300, 50, 1000}, {2, 5, 12, 30});
const layer_model ten = synthetic_model({50, 200, 20, 500, 80, 30, 300, 60, 1500, 100},
                                        {1.5f, 3, 5, 9, 15, 26, 45, 80, 150});

// Every parameter 30 to 50 % off: resistivities alternately up and down,
// depths all 35 % deeper (so that they keep their order).
layer_model start_off(const layer_model& truth)
{
    layer_model m = truth;
    static constexpr float factor[] = {1.4f, 0.65f, 1.5f, 0.7f, 1.3f};
    for (int i = 1; i <= m.nl; ++i) m.r[i] *= factor[(i - 1) % 5];
    for (int k = 1; k < m.nl; ++k) m.d[k] *= 1.35f;
    return m;
}

double rel(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

struct recovery_case {
    const layer_model* truth;
    int type;
    int readings;
    int least_resolved;  // parameters the data must resolve at least
};

// From 30-50 % off, noise-free data of every array type and model size are
// fitted to an RMS below 0.01 % and every parameter the data resolve to
// 1e-3. Resolved: at the true model, data with the misfit the fit left (in
// log10 units) fix the parameter to 1e-3 at three standard deviations. A
// 10-layer model leaves its middle layers unresolved by 60 readings.
TEST(fit_recovery, known_models_from_a_distant_start)
{
    const recovery_case cases[] = {
        {&three, 1, 25, 5}, {&three, 2, 25, 5}, {&three, 3, 25, 5}, {&three, 4, 25, 5},
        {&five, 1, 25, 5},  {&five, 2, 25, 5},  {&five, 3, 25, 5},  {&five, 4, 25, 5},
        {&ten, 1, 60, 0},   {&ten, 2, 60, 0},   {&ten, 3, 60, 0},   {&ten, 4, 60, 0},
    };
    for (const recovery_case& c : cases) {
        fit_request r;
        r.set = synthetic_settings(c.type, c.truth->nl);
        r.snd = synthetic_sounding(c.type, c.readings, *c.truth);
        r.start = *c.truth;
        r.max_iterations = 0;
        const fit_result at_truth = fit_model(r);
        r.start = start_off(*c.truth);
        r.max_iterations = 300;
        ASSERT_EQ(fit_problem(r), "");
        const fit_result f = fit_model(r);

        const std::string where = std::to_string(c.truth->nl) + " layers, array type " +
                                  std::to_string(c.type);
        EXPECT_LT(f.rms, 0.01) << where << ", from " << f.start_rms;
        int resolved = 0;
        for (int p = 0; p < static_cast<int>(f.parameters.size()); ++p) {
            // sigma: the misfit left, in log10 units
            const double sigma = std::max(f.rms / 100, 1e-7);
            if (!at_truth.cov_ok || 3 * at_truth.log_sd_unit[p] * sigma >= 1e-3) continue;
            ++resolved;
            const double truth = parameter_value(*c.truth, p);
            EXPECT_LT(rel(f.parameters[p].value, truth), 1e-3)
                << where << ": " << f.parameters[p].name << " " << f.parameters[p].value
                << ", truth " << truth;
        }
        EXPECT_GE(resolved, c.least_resolved) << where << ": fewer parameters resolved than expected";
    }
}

// With 3 % multiplicative noise (fixed seed) the fit ends at the noise
// level: no worse than the true model itself, and not fitting the noise away.
TEST(fit_recovery, noise_level_reached)
{
    for (const array_kind type : every_array) {
        fit_request r;
        r.set = synthetic_settings(array_digit(type), 5);
        r.snd = synthetic_sounding(array_digit(type), 40, five, 0.03, 17);
        r.start = five;
        r.max_iterations = 0;
        const double truth_rms = fit_model(r).rms;
        r.start = start_off(five);
        r.max_iterations = 300;
        const fit_result f = fit_model(r);
        EXPECT_LE(f.rms, truth_rms * 1.0001) << "array type " << array_digit(type);
        EXPECT_GT(f.rms, truth_rms * 0.6) << "array type " << array_digit(type);
        EXPECT_NEAR(truth_rms, 100 * std::log10(1.03), 0.4) << "array type " << array_digit(type);
    }
}

// A thin conductive layer between resistive ones: only its conductance
// h/rho is resolved, so its resistivity and thickness range widely while
// the conductance at both ends stays nearly that of the fit; the thick top
// layer's resistivity ranges narrowly.
TEST(fit_recovery, equivalence_of_a_thin_conductive_layer)
{
    const layer_model truth = synthetic_model({100, 5, 1000}, {10, 11});
    fit_request r;
    r.set = synthetic_settings(3, 3);
    r.snd = synthetic_sounding(3, 30, truth, 0.01, 5);
    r.start = start_off(truth);
    const fit_result f = fit_model(r);
    const equivalence_result e = equivalence_ranges(r, f, 5.0);
    ASSERT_EQ(e.ranges.size(), 5u);
    EXPECT_DOUBLE_EQ(e.threshold_rms, std::max(f.rms * 1.05, f.rms + 0.1));

    const parameter_range& r1 = e.ranges[0];
    const parameter_range& r2 = e.ranges[1];
    const parameter_range& d2 = e.ranges[4];
    EXPECT_LT(r1.high / r1.low, 1.1) << r1.low << " " << r1.high;
    EXPECT_GT(r2.high / r2.low, 3.0) << r2.low << " " << r2.high;
    auto thickness = [](const layer_model& m) { return static_cast<double>(m.d[2] - m.d[1]); };
    EXPECT_GT(thickness(d2.high_model) / thickness(d2.low_model), 3.0);

    auto conductance = [&](const layer_model& m) { return thickness(m) / m.r[2]; };
    const double best = conductance(f.model);
    for (const layer_model* m : {&r2.low_model, &r2.high_model, &d2.low_model, &d2.high_model})
        EXPECT_NEAR(conductance(*m) / best, 1.0, 0.25)
            << "r2 " << m->r[2] << " thickness " << thickness(*m);
}

}  // namespace
