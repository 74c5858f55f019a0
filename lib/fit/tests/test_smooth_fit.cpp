// SPDX-License-Identifier: Apache-2.0
// The smooth fit on synthetic earths: it reaches the target misfit, it is as
// smooth as a model at that misfit can be (a search of the test's own finds
// none smoother), its averages over the true layers lie near the truth where
// the index says the readings see; the index is deeper over resistive ground
// and with longer spacings than over a conductor; held values, threads, the
// layered start read off it, and its table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "arrays.h"
#include "forward_twin.h"
#include "smooth_fit.h"
#include "smooth_start.h"
#include "smooth_table.h"
#include "peer_search.h"
#include "smooth_earths.h"
#include "synthetic.h"

namespace {

double log_true_at(const layer_model& m, double depth)
{
    for (int i = 1; i < m.nl; ++i)
        if (depth < m.d[static_cast<std::size_t>(i)]) return std::log10(m.r[static_cast<std::size_t>(i)]);
    return std::log10(m.r[static_cast<std::size_t>(m.nl)]);
}

TEST(smooth_fit, reaches_the_target_on_every_earth)
{
    for (const earth& e : earths) {
        const smooth_request r = request_of(e);
        ASSERT_EQ(smooth_problem(r), "") << e.name;
        const smooth_result s = smooth_fit(r);
        EXPECT_TRUE(s.target_reached) << e.name;
        EXPECT_NEAR(s.chi_square, 1.0, 0.02) << e.name;
        EXPECT_GT(s.weight, 0) << e.name;
        EXPECT_EQ(s.top.size(), s.log_rho.size());
        EXPECT_EQ(s.index.size(), s.top.size());
    }
}

// Above the depth of investigation, the model's mean log10 resistivity over
// the middle third (in log depth) of each true layer at least half a decade
// thick lies within 0.35 of the true value. A smoothest model spreads each
// step over about half a decade of depth (so the layer's outer thirds, and
// thinner layers, hold the spread steps, and thin layers are equivalent:
// a layer of twice the resistivity and half the thickness fits as well);
// within the middle third the spread of the neighbouring steps and the
// noise's 2-3 % leave about a third of a decade. The half-space is taken from
// three to ten times the depth of its top.
TEST(smooth_fit, averages_over_the_true_layers)
{
    for (const earth& e : earths) {
        const smooth_result s = smooth_fit(request_of(e));
        const layer_model& m = e.model;
        for (int i = 1; i <= m.nl; ++i) {
            const double top = i == 1 ? s.top[1] : m.d[static_cast<std::size_t>(i - 1)];
            const double bottom = i < m.nl ? m.d[static_cast<std::size_t>(i)] : top * 10;
            if (i < m.nl && bottom < top * std::sqrt(10.0)) continue;
            const double lo = i < m.nl ? top * std::pow(bottom / top, 1.0 / 3) : top * 3;
            const double hi = top * std::pow(bottom / top, 2.0 / 3);
            if (hi > s.investigation_depth) continue;
            double sum = 0;
            int count = 0;
            for (std::size_t k = 0; k < s.top.size(); ++k) {
                const double bot = k + 1 < s.top.size() ? s.top[k + 1] : s.top[k] * 2;
                const double mid = s.top[k] > 0 ? std::sqrt(s.top[k] * bot) : bot / 2;
                if (mid < lo || mid > hi) continue;
                sum += s.log_rho[k];
                ++count;
            }
            if (count == 0) continue;
            EXPECT_NEAR(sum / count, log_true_at(m, std::sqrt(lo * hi)), 0.35)
                << e.name << ", layer " << i;
        }
    }
}

// No smoother model at the target: the test's own search (peer_search.h)
// started from the project's answer and from a half-space finds none more
// than 5 % smoother. Here the three-layer Schlumberger earth; every earth
// of the table in the long sweep (test_smooth_sweep.cpp).
TEST(smooth_fit, no_smoother_model_at_the_target)
{
    const smooth_request r = request_of(earths[0]);
    const smooth_result s = smooth_fit(r);
    expect_no_smoother_model(r, s, earths[0].name);
}

// The depth where the index passes the cut-off: deeper over resistive
// ground than over a conductor under the same cover, and deeper with longer
// spacings over the same ground.
TEST(smooth_fit, index_deep_over_resistive_ground_shallow_over_a_conductor)
{
    auto depth_of = [](const layer_model& m, float widest) {
        smooth_request r;
        r.set = synthetic_settings(3, m.nl);
        r.snd = synthetic_sounding(3, 25, m, 0.02, 11, widest);
        r.error_floor = 0.025;
        return smooth_fit(r).investigation_depth;
    };
    const double resistive = depth_of(synthetic_model({100, 1000}, {20}), 600.0f);
    const double conductor = depth_of(synthetic_model({100, 3, 1000}, {5, 15}), 600.0f);
    const double short_spacings = depth_of(synthetic_model({100, 1000}, {20}), 100.0f);
    EXPECT_GT(resistive, 2 * conductor);
    EXPECT_GT(resistive, 2 * short_spacings);
}

TEST(smooth_fit, investigation_depth_interpolates_in_log_depth)
{
    const std::vector<double> top = {0, 1, 2, 4, 8};
    double d = 0;
    EXPECT_TRUE(investigation_depth(top, {0, 0, 0.05, 0.15, 0.5}, 0.1, d));
    EXPECT_NEAR(d, std::sqrt(2.0 * 4.0) * std::sqrt(2.0), 1e-9);  // halfway from 2.83 to 5.66 in log
    EXPECT_FALSE(investigation_depth(top, {0, 0, 0, 0.05, 0.09}, 0.1, d));
    EXPECT_EQ(d, 8);
}

TEST(smooth_fit, same_result_on_any_number_of_threads)
{
    smooth_request r = request_of(earths[2]);
    r.threads = 1;
    const smooth_result one = smooth_fit(r);
    r.threads = 4;
    const smooth_result four = smooth_fit(r);
    EXPECT_EQ(one.log_rho, four.log_rho);
    EXPECT_EQ(one.index, four.index);
    EXPECT_EQ(one.weight, four.weight);
}

// A held resistivity holds the thin layers inside its layer; a held depth is
// an interface of the thin layers with no roughness across it; masked
// readings are left out.
TEST(smooth_fit, held_values_and_masks)
{
    smooth_request r = request_of(earths[0]);
    r.held_model = synthetic_model({100, 20, 300}, {5, 20});
    r.held.r[1] = true;
    r.held.d[2] = true;
    r.snd.m[3].masked = true;
    r.snd.m[3].observed = 1e4f;  // an outlier, left out
    const smooth_result s = smooth_fit(r);
    EXPECT_EQ(s.used, r.snd.n - 1);
    bool has_interface = false;
    for (std::size_t k = 1; k < s.top.size(); ++k) {
        const double bottom = k + 1 < s.top.size() ? s.top[k + 1] : s.top[k] * 2;
        if (std::sqrt(s.top[k] * bottom) < 5) {
            EXPECT_TRUE(s.held[k]);
            EXPECT_DOUBLE_EQ(s.log_rho[k], 2.0);
        }
        if (std::fabs(s.top[k] - 20) < 1e-4) {
            has_interface = true;
            EXPECT_FALSE(s.tied[k - 1]);
        }
    }
    EXPECT_TRUE(has_interface);
    EXPECT_TRUE(s.target_reached);
}

// Segments shifted: a Schlumberger sounding whose second MN/2 segment reads
// 15 % high; the fit finds the factor that joins it, and the index, whose
// fits keep that factor, sees as deep as without the shift.
TEST(smooth_fit, segment_shifts)
{
    const layer_model m = synthetic_model({100, 20, 300}, {5, 20});
    auto sounding_of = [&](float second_factor) {
        smooth_request r;
        r.set = synthetic_settings(3, 3);
        r.snd = synthetic_sounding(3, 24, m, 0.0, 11, 600.0f);  // the spacings
        const forward_model fm = make_forward_model(m);
        std::mt19937 gen(11);
        std::normal_distribution<double> gauss(0.0, 0.02);
        for (int i = 1; i <= r.snd.n; ++i) {
            measurement& me = r.snd.m[static_cast<std::size_t>(i)];
            me.inner = i <= 12 ? 1.0f : 10.0f;  // AB/2 1.5-40 m, then 50-600 m
            me.observed = static_cast<float>(calculated_rho(fm, r.set.array_type, me) * (1 + gauss(gen)) *
                                             (i > 12 ? second_factor : 1.0f));
        }
        r.shift_segments = true;
        r.error_floor = 0.025;
        return r;
    };
    const smooth_result plain = smooth_fit(sounding_of(1.0f));
    const smooth_result shifted = smooth_fit(sounding_of(1.15f));
    ASSERT_EQ(shifted.segment_factors.size(), 1u);
    EXPECT_NEAR(shifted.segment_factors[0] * 1.15, plain.segment_factors[0], 0.03);
    EXPECT_TRUE(shifted.target_reached);
    EXPECT_NEAR(shifted.investigation_depth / plain.investigation_depth, 1.0, 0.2);
}

TEST(smooth_fit, refusals)
{
    smooth_request r = request_of(earths[0]);
    r.layers = 3;
    EXPECT_NE(smooth_problem(r), "");
    r = request_of(earths[0]);
    r.depth = 0.1;
    EXPECT_NE(smooth_problem(r), "");
    r = request_of(earths[0]);
    r.set.rms_method = 3;
    EXPECT_NE(smooth_problem(r), "");
    r = request_of(earths[0]);
    for (int i = 1; i <= r.snd.n; ++i) r.snd.m[i].masked = true;
    EXPECT_NE(smooth_problem(r), "");
}

// One smeared step gives one interface; the layers take the mean of theirs.
TEST(smooth_start, interfaces_where_the_model_changes_most)
{
    const std::vector<double> top = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> log_rho = {2, 2, 1.8, 1.2, 1, 1, 1, 1.1, 2.9, 3};
    const std::vector<layer_model> starts = smooth_starts(top, log_rho, 3);
    ASSERT_EQ(starts.size(), 1u);  // both ways find the same
    const layer_model& m = starts[0];
    ASSERT_EQ(m.nl, 3);
    EXPECT_FLOAT_EQ(m.d[1], 3.0f);  // the step 1.8 -> 1.2, between layers 2 and 3
    EXPECT_FLOAT_EQ(m.d[2], 8.0f);  // 2 -> 2.9
    EXPECT_NEAR(std::log10(m.r[1]), (2 + 2 + 1.8) / 3, 1e-5);
    EXPECT_NEAR(std::log10(m.r[2]), (1.2 + 1 + 1 + 1 + 1.1) / 5, 1e-5);
    EXPECT_NEAR(std::log10(m.r[3]), (2.9 + 3) / 2, 1e-5);
    EXPECT_TRUE(smooth_starts(top, log_rho, 10).empty());  // fewer thin layers than that
}

TEST(smooth_table, text_reads_back_and_json_part)
{
    smooth_table t;
    t.top = {0, 0.5, 1.25, 3};
    t.log_rho = {2, 1.5, 1.25, 3};
    t.index = {0, 0.02, 0.2, 0.9};
    t.roughness = "first differences of log10 resistivity";
    t.weight = 12.5;
    t.target_reached = true;
    t.investigation_depth = 1.1;
    t.index_passes = true;
    const std::string text = smooth_table_text(t);
    EXPECT_NE(text.find("top_m bottom_m log10_rho rho_ohm_m index\n0 0.5000 2.0000 100.0 0.000\n"),
              std::string::npos);
    EXPECT_NE(text.find("\n3.000 - 3.0000 1000.0 0.900\n"), std::string::npos);
    const std::string name = ::testing::TempDir() + "smooth_table_test.txt";
    auto write_text = [&](const std::string& content) {
        std::FILE* f = std::fopen(name.c_str(), "w");
        std::fputs(content.c_str(), f);
        std::fclose(f);
    };
    write_text(text);
    smooth_table back;
    EXPECT_EQ(read_smooth_table(name, back), "");
    EXPECT_EQ(back.top, t.top);
    EXPECT_EQ(back.log_rho, t.log_rho);
    EXPECT_EQ(back.index, t.index);
    EXPECT_EQ(back.weight, 12.5);
    EXPECT_TRUE(back.target_reached);
    EXPECT_TRUE(back.index_passes);
    EXPECT_NEAR(back.investigation_depth, 1.1, 1e-9);
    EXPECT_EQ(back.roughness, t.roughness);
    struct refused {
        const char* rows;
        const char* says;
    };
    const refused cases[] = {
        {"0 1 2 100 -\n1 2 x 10 -\n", "line 3: a column is not a number"},
        {"0 1 2 100 -\n1 2 1 10 - 7\n", "line 3: a row should have five columns, it has 6"},
        {"0.5 1 2 100 -\n", "line 2: the tops should increase from 0"},
        {"0 1 2 100 -\n1 2 1 10 0.3\n", "line 3: the index is given for some layers only"},
        {"0 1 2.5x 100 -\n", "line 2: a column is not a number"},
    };
    for (const refused& c : cases) {
        write_text(std::string("top_m bottom_m log10_rho rho_ohm_m index\n") + c.rows);
        EXPECT_NE(read_smooth_table(name, back).find(c.says), std::string::npos) << c.rows;
    }
    const nlohmann::json j = smooth_table_json(t);
    EXPECT_EQ(j["layers"].size(), 4u);
    EXPECT_TRUE(j["layers"][3]["bottom_m"].is_null());
    EXPECT_EQ(j["depth_of_investigation"]["depth_m"], 1.1);
    EXPECT_EQ(j["weight"], 12.5);
}

}  // namespace
