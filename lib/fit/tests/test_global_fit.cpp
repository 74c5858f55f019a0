// SPDX-License-Identifier: Apache-2.0
// The global start, masks, weights, segment factors and the choice of the
// layer count on the bundled examples and on synthetic soundings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "examples.h"
#include "layer_count.h"
#include "synthetic.h"
#include "test_files.h"

namespace {

double rel(double a, double b) { return std::fabs(a - b) / std::fabs(b); }

// The sweeps take every sweep_share-th case (1: all of them).
#ifdef ROVA_SWEEP_SHARE
constexpr int sweep_share = ROVA_SWEEP_SHARE;
#else
constexpr int sweep_share = 1;
#endif

// From 25 seeded random starts inside the form's ranges the 4-layer fit of
// the Schlumberger example reaches the misfit of the earth it was made
// from, which a fit from the form's initial model alone misses.
TEST(global_fit, every_start_reaches_the_best_misfit)
{
    fit_request r = example_request("schlumberger.crd", "form_schlumberger.crd", 4);
    const global_fit_result from_initial = global_fit(r);
    EXPECT_GT(from_initial.local_rms, 10.0);
    EXPECT_TRUE(from_initial.local_missed);
    EXPECT_LT(from_initial.best.rms, 1.14);
    EXPECT_GE(from_initial.reached_best, 2);

    std::mt19937 gen(25);
    auto log_uniform = [&](double low, double high) {
        return std::exp(std::uniform_real_distribution<double>(std::log(low), std::log(high))(gen));
    };
    for (int s = 0; s < 25; ++s) {
        layer_model start;
        const bool taken = s % sweep_share == 0;
        start.nl = 4;
        for (int i = 1; i <= 4; ++i) start.r[i] = static_cast<float>(log_uniform(r.set.ymin, r.set.ymax));
        std::vector<double> d = {log_uniform(r.set.xmin, r.set.xmax), log_uniform(r.set.xmin, r.set.xmax),
                                 log_uniform(r.set.xmin, r.set.xmax)};
        std::sort(d.begin(), d.end());
        for (int k = 1; k <= 3; ++k) start.d[k] = static_cast<float>(d[static_cast<std::size_t>(k - 1)] * k);
        if (!taken) continue;  // (its random numbers drawn all the same)
        r.start = start;
        ASSERT_EQ(fit_problem(r), "") << "start " << s;
        const global_fit_result g = global_fit(r);
        EXPECT_LE(g.best.rms, from_initial.best.rms * 1.01) << "start " << s;
    }
}

// The same request gives the same model on one thread and on many, also
// for a sounding of many readings, whose spread starts are screened on a
// thinned sounding: it still reaches the misfit of its earth.
TEST(global_fit, deterministic)
{
    fit_request many;
    const layer_model earth = synthetic_model({100, 10, 300, 30}, {3, 12, 60});
    many.set = synthetic_settings(3, 4);
    many.snd = synthetic_sounding(3, 150, earth, 0.02, 21);
    many.start = synthetic_model({20, 500, 20, 500}, {1.5f, 200, 400});
    many.bounds = physical_bounds(many.set, many.snd, many.start, many.held);
    fit_request at_earth = many;
    at_earth.start = earth;
    at_earth.max_iterations = 0;
    const double earth_rms = fit_model(at_earth).rms;
    for (fit_request r : {example_request("schlumberger.crd", "form_schlumberger.crd", 4), many}) {
        r.threads = 1;
        const global_fit_result one = global_fit(r);
        r.threads = 4;
        const global_fit_result four = global_fit(r);
        EXPECT_TRUE(same_model(one.best.model, four.best.model)) << r.snd.n << " readings";
        EXPECT_EQ(one.reached_best, four.reached_best);
        EXPECT_GE(one.reached_best, 1);
        if (r.snd.n == 150) {
            EXPECT_LE(one.best.rms, earth_rms) << one.local_rms;
        }
    }
}

// A masked reading, however wrong, changes no fit: the fit is that of the
// sounding without it; the misfit counts the readings used.
TEST(global_fit, masked_reading_changes_no_fit)
{
    const layer_model truth = synthetic_model({100, 10, 300}, {4, 15});
    fit_request r;
    r.set = synthetic_settings(3, 3);
    r.snd = synthetic_sounding(3, 20, truth, 0.02, 9);
    r.start = synthetic_model({60, 30, 100}, {2, 30});
    fit_request without = r;
    for (int i = 8; i < 20; ++i) without.snd.m[static_cast<std::size_t>(i)] = r.snd.m[static_cast<std::size_t>(i + 1)];
    without.snd.n = 19;
    r.snd.m[8].observed *= 10;  // a decimal slip
    r.snd.m[8].masked = true;
    const fit_result masked = fit_model(r);
    const fit_result removed = fit_model(without);
    EXPECT_EQ(masked.used, 19);
    EXPECT_NEAR(masked.rms, removed.rms, 1e-9);
    for (int i = 1; i <= 3; ++i) EXPECT_NEAR(masked.model.r[i], removed.model.r[i], 1e-4 * removed.model.r[i]);
    for (int k = 1; k <= 2; ++k) EXPECT_NEAR(masked.model.d[k], removed.model.d[k], 1e-4 * removed.model.d[k]);
    EXPECT_NEAR(masked.residuals[8], -1.0, 0.05);  // still computed: the slip shows

    for (int i = 1; i <= r.snd.n; ++i) r.snd.m[static_cast<std::size_t>(i)].masked = true;
    EXPECT_EQ(fit_problem(r), "every reading is masked");
}

// Errors weight the residuals: a reading spoiled by 40 % with an error to
// match moves the fit less than one that claims 2 %, and with errors that are the noise's the
// chi-square is near the number of readings (with no floor; a floor of
// twice the noise brings it to a quarter; no weights, to none).
TEST(global_fit, errors_weight_the_residuals)
{
    const layer_model truth = synthetic_model({100, 10, 300}, {4, 15});
    fit_request r;
    r.set = synthetic_settings(3, 3);
    r.snd = synthetic_sounding(3, 30, truth, 0.02, 4);
    r.start = truth;
    for (int i = 1; i <= r.snd.n; ++i) r.snd.m[static_cast<std::size_t>(i)].error = 0.02f;
    r.snd.m[12].observed *= 1.4f;
    r.snd.m[12].error = 0.5f;
    r.weights.floor = 0;
    const fit_result f = fit_model(r);
    EXPECT_TRUE(f.weighted);
    EXPECT_EQ(f.error_floor, 0.0);
    EXPECT_NEAR(f.chi_square / f.used, 1.0, 0.5);
    r.weights.floor = 0.04;
    const fit_result floored = fit_model(r);
    EXPECT_EQ(floored.error_floor, 0.04);
    EXPECT_NEAR(floored.chi_square / floored.used, f.chi_square / f.used / 4, 0.1);
    EXPECT_LT(rel(floored.model.r[1], 100), 0.03);
    r.weights.use = false;
    const fit_result plain = fit_model(r);
    EXPECT_FALSE(plain.weighted);
    EXPECT_EQ(plain.chi_square, 0.0);
    r.weights = {true, 0};
    EXPECT_LT(rel(f.model.r[1], 100), 0.03);
    EXPECT_LT(rel(f.model.d[2], 15), 0.1);
    r.snd.m[12].error = 0.02f;
    const fit_result unweighted = fit_model(r);
    EXPECT_GT(rel(unweighted.model.d[2], 15), rel(f.model.d[2], 15));
}

// Segments of a Schlumberger sounding shifted by known factors: the fit
// with a factor per segment recovers them within 1 % and the earth; the
// reference is the segment of the most readings or the one asked for.
TEST(global_fit, segment_factors_recovered)
{
    const layer_model truth = synthetic_model({80, 20, 400}, {3, 20});
    fit_request r;
    r.set = synthetic_settings(3, 3);
    r.snd = synthetic_sounding(3, 24, truth);
    const float mn2[] = {0.5f, 5, 40};
    const float shift[] = {1.0f, 1.6f, 0.4f};  // the observations' offsets per segment
    for (int i = 1; i <= 24; ++i) {
        measurement& m = r.snd.m[static_cast<std::size_t>(i)];
        const int s = i <= 10 ? 0 : (i <= 18 ? 1 : 2);
        m.inner = mn2[s];
    }
    const forward_model fm = make_forward_model(truth);
    for (int i = 1; i <= 24; ++i) {
        measurement& m = r.snd.m[static_cast<std::size_t>(i)];
        const int s = i <= 10 ? 0 : (i <= 18 ? 1 : 2);
        m.observed = calculated_rho(fm, array_kind::symmetric, m) * shift[s];
    }
    r.start = synthetic_model({50, 50, 100}, {5, 40});
    r.shift_segments = true;
    ASSERT_EQ(fit_problem(r), "");
    const global_fit_result g = global_fit(r);
    ASSERT_EQ(g.best.segment_mn2.size(), 2u);
    EXPECT_EQ(g.best.segment_mn2[0], 5.0f);
    EXPECT_NEAR(g.best.segment_factors[0], 1 / 1.6, 0.01 / 1.6);
    EXPECT_NEAR(g.best.segment_factors[1], 1 / 0.4, 0.01 / 0.4);
    EXPECT_LT(g.best.rms, 0.1);
    EXPECT_LT(rel(g.best.model.r[1], 80), 0.01);

    r.reference_mn2 = 5;
    const fit_result f = global_fit(r).best;
    ASSERT_EQ(f.segment_mn2.size(), 2u);
    EXPECT_NEAR(f.segment_factors[0], 1.6, 0.016);  // 0.5 joins 5
    r.reference_mn2 = 7;
    EXPECT_EQ(fit_problem(r), "no reading has MN/2 = 7.0");
    r.reference_mn2 = 0;
    r.set.array_type = array_kind::pole_pole;
    EXPECT_EQ(fit_problem(r), "segments are those of MN/2, of array type 3 only");
}

// Segment factors far from 1, 0.05 and 20 (beyond the factor of 10 real
// offsets can reach): recovered within 1 % with any segment as the
// reference; the reference sets the model's level alone, so the models of
// the three references are one model scaled by their factors, with the same
// misfit and depths.
TEST(global_fit, segment_factors_far_from_one_with_any_reference)
{
    const layer_model truth = synthetic_model({80, 20, 400}, {3, 20});
    fit_request r;
    r.set = synthetic_settings(3, 3);
    r.snd = synthetic_sounding(3, 24, truth);
    const float mn2[] = {0.5f, 5, 40};
    const double shift[] = {1.0, 0.05, 20};
    const forward_model fm = make_forward_model(truth);
    for (int i = 1; i <= 24; ++i) {
        measurement& m = r.snd.m[static_cast<std::size_t>(i)];
        const int s = i <= 10 ? 0 : (i <= 18 ? 1 : 2);
        m.inner = mn2[s];
        m.observed = static_cast<float>(calculated_rho(fm, array_kind::symmetric, m) * shift[s]);
    }
    r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
    r.start = data_start(bounded_settings(r.set, r.bounds), r.snd, 3);
    r.shift_segments = true;
    fit_result first;
    for (int ref = 0; ref < 3; ++ref) {
        r.reference_mn2 = mn2[ref];
        ASSERT_EQ(fit_problem(r), "");
        const fit_result f = global_fit(r).best;
        ASSERT_EQ(f.segment_mn2.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            int s = 0;
            while (mn2[s] != f.segment_mn2[k]) ++s;
            EXPECT_NEAR(f.segment_factors[k] / (shift[ref] / shift[s]), 1.0, 0.01)
                << "reference " << mn2[ref] << ", segment " << mn2[s];
            EXPECT_FALSE(f.segment_at_bound[k]);
        }
        EXPECT_LT(f.rms, 0.1) << "reference " << mn2[ref];
        for (int i = 1; i <= 3; ++i)
            EXPECT_NEAR(f.model.r[static_cast<std::size_t>(i)] / (truth.r[static_cast<std::size_t>(i)] * shift[ref]),
                        1.0, 0.01)
                << "reference " << mn2[ref] << " r" << i;
        if (ref == 0) {
            first = f;
            continue;
        }
        EXPECT_LE(f.rms, equivalence_threshold(first.rms, 5.0));
        for (int k = 1; k <= 2; ++k)
            EXPECT_NEAR(f.model.d[static_cast<std::size_t>(k)] / first.model.d[static_cast<std::size_t>(k)], 1.0, 0.01);
    }
}

// Model m with parameter p (0-based, r1..rN then d1..dN-1) at value; false
// when the depths would no longer increase.
bool place(layer_model& m, int p, double value)
{
    if (p < m.nl) {
        m.r[static_cast<std::size_t>(p + 1)] = static_cast<float>(value);
        return true;
    }
    const std::size_t k = static_cast<std::size_t>(p - m.nl + 1);
    m.d[k] = static_cast<float>(value);
    for (std::size_t i = 1; i + 1 < static_cast<std::size_t>(m.nl); ++i)
        if (!(m.d[i + 1] > m.d[i])) return false;
    return true;
}

// No end of the ranges of the demo's fit (the Schlumberger example with its
// form's five layers) is contradicted by a refit 3 % beyond it: held there,
// the refits from the end's model, the best, every minimum of the global
// start and the global start's 24 spread starts all stay above the threshold; an end at a
// bound says so and sits on it, and an end within 3 % of a bound is at it.
TEST(global_fit, range_ends_hold_against_refits_beyond)
{
    // (the three-layer pole-pole example in a share of the sweep)
    const fit_request r = sweep_share == 1
                              ? example_request("schlumberger.crd", "form_schlumberger.crd")
                              : example_request("pole_pole.crd", "form_pole_pole.crd", 3);
    const global_fit_result g = global_fit(r);
    const equivalence_result e = equivalence_ranges(r, g, 5.0);
    const std::vector<std::string> names = parameter_names(r.set.nlayer);
    for (int p = 0; p < static_cast<int>(names.size()); ++p) {
        const parameter_range& range = e.ranges[static_cast<std::size_t>(p)];
        ASSERT_TRUE(range.computed);
        for (int side = 0; side < 2; ++side) {
            const bool at_bound = side == 0 ? range.low_at_bound : range.high_at_bound;
            const double end = side == 0 ? range.low : range.high;
            const double bound = p < r.set.nlayer ? (side == 0 ? r.bounds.rho_low : r.bounds.rho_high)
                                                  : (side == 0 ? r.bounds.depth_low : r.bounds.depth_high);
            if (at_bound) {
                EXPECT_NEAR(end / bound, 1.0, 1e-3) << names[static_cast<std::size_t>(p)];
                continue;
            }
            EXPECT_GT(std::fabs(std::log(end / bound)), 0.03)
                << names[static_cast<std::size_t>(p)] << (side == 0 ? " low " : " high ") << end
                << " is within 3 % of the bound " << bound << " and not marked";
            const double beyond = side == 0 ? end / 1.03 : end * 1.03;
            fit_request held = r;
            held.held = {};
            ASSERT_EQ(parse_held_list(names[static_cast<std::size_t>(p)], r.set.nlayer, held.held), "");
            std::vector<layer_model> starts = {side == 0 ? range.low_model : range.high_model, g.best.model};
            for (const layer_model& m : g.ends) starts.push_back(m);
            double least = 1e30;
            for (std::size_t s = 0; s < starts.size(); ++s) {
                held.start = starts[s];
                if (!place(held.start, p, beyond) || !fit_problem(held).empty()) continue;
                const double rms = s == 0 ? global_fit(held).best.rms : fit_model(held).rms;
                least = std::min(least, rms);
            }
            EXPECT_GT(least, e.threshold_rms)
                << names[static_cast<std::size_t>(p)] << (side == 0 ? " low " : " high ") << end
                << ": a refit at " << beyond << " reaches " << least;
        }
    }
}

struct example_case {
    const char* data;
    const char* form;
    int layers;               // the count the example was made with
    std::vector<float> rho;   // its earth
    std::vector<float> thickness;
};

const example_case examples_made[] = {
    {"schlumberger.crd", "form_schlumberger.crd", 4, {120, 30, 260, 12}, {1.8f, 7.5f, 35}},
    {"wenner.crd", "form_wenner.crd", 3, {45, 180, 20}, {4, 25}},
    {"pole_pole.crd", "form_pole_pole.crd", 3, {250, 60, 600}, {6, 20}},
    {"dipole_dipole.crd", "form_dipole_dipole.crd", 3, {90, 15, 400}, {5, 15}},
    {"four_pole.crd", "form_four_pole.crd", 4, {60, 200, 25, 300}, {2.5f, 10, 40}},
};

// Each bundled example: the layer counts 2-6 recommend the count it was
// made with; fitted with that count from the form's initial model, every
// parameter is within 5 % of its earth or the data allow the earth's value
// (it lies within the parameter's equivalence range).
TEST(global_fit, bundled_examples_recover_their_earths)
{
    int index = 0;
    for (const example_case& c : examples_made) {
        if (index++ % sweep_share != 0) continue;
        const fit_request r = example_request(c.data, c.form);
        const layer_count_result lc = choose_layer_count(r, 2, 6, [&](int nl) {
            settings s = r.set;
            s.nlayer = nl;
            layer_model m;
            initial_model(s, m);
            return m;
        });
        EXPECT_EQ(lc.recommended, c.layers) << c.data;

        const fit_request own = example_request(c.data, c.form, c.layers);
        const global_fit_result g = global_fit(own);
        const equivalence_result e = equivalence_ranges(own, g.best, 5.0);
        float depth = 0;
        for (int p = 0; p < 2 * c.layers - 1; ++p) {
            double truth = 0;
            if (p < c.layers) {
                truth = c.rho[static_cast<std::size_t>(p)];
            } else {
                depth += c.thickness[static_cast<std::size_t>(p - c.layers)];
                truth = depth;
            }
            const double value = g.best.parameters[static_cast<std::size_t>(p)].value;
            const parameter_range& range = e.ranges[static_cast<std::size_t>(p)];
            const bool allowed = truth >= range.low * 0.999 && truth <= range.high * 1.001;
            EXPECT_TRUE(rel(value, truth) < 0.05 || allowed)
                << c.data << " " << g.best.parameters[static_cast<std::size_t>(p)].name << " "
                << value << " (" << range.low << " - " << range.high << "), earth " << truth;
        }
    }
}

}  // namespace

// Each bundled example fitted as rovafit fits it (the global start from the
// form's initial model, physical bounds): every parameter within 1e-9 of
// the fit kept in golden/bundled_fits.txt (the twin's exponential and its
// sums may change in their last bits, the fitted models may not).
TEST(global_fit, bundled_examples_fit_as_before)
{
    std::istringstream golden(read_golden("bundled_fits.txt"));
    std::map<std::string, double> kept;
    std::string example, name;
    double v = 0;
    while (golden >> example >> name >> v) kept[example + " " + name] = v;
    std::string now;
    int compared = 0;
    for (const example_case& c : examples_made) {
        const global_fit_result g = global_fit(example_request(c.data, c.form));
        for (const fit_parameter& p : g.best.parameters) {
            char line[128];
            std::snprintf(line, sizeof line, "%s %s %.17g\n", c.data, p.name.c_str(), p.value);
            now += line;
            const auto it = kept.find(std::string(c.data) + " " + p.name);
            if (it == kept.end()) continue;
            ++compared;
            EXPECT_LE(rel(p.value, it->second), 1e-9) << c.data << " " << p.name << " " << p.value
                                                      << ", kept " << it->second;
        }
    }
    EXPECT_EQ(compared, static_cast<int>(kept.size()));
    EXPECT_GT(compared, 0) << "the fits now:\n" << now;
}
