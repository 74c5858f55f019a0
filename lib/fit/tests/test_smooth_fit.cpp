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
#include <vector>

#include "forward_twin.h"
#include "smooth_fit.h"
#include "smooth_start.h"
#include "smooth_table.h"
#include "synthetic.h"

namespace {

struct earth {
    const char* name;
    int type;
    layer_model model;
    double noise;
};

// 3 to 6 layers, 2-3 % noise, every array type. The error floor is set a
// quarter above the noise so that the truth itself meets the target.
const earth earths[] = {
    {"three layers, Schlumberger", 3, synthetic_model({100, 20, 300}, {5, 20}), 0.02},
    {"four layers, Wenner-like general", 3, synthetic_model({300, 60, 800, 40}, {3, 12, 50}), 0.03},
    {"five layers, Schlumberger", 3, synthetic_model({100, 20, 300, 50, 1000}, {2, 5, 12, 30}), 0.03},
    {"three layers, pole-pole", 1, synthetic_model({100, 20, 300}, {5, 20}), 0.02},
    {"four layers, dipole-dipole", 2, synthetic_model({50, 500, 10, 200}, {3, 15, 40}), 0.02},
    {"six layers, four-pole", 4, synthetic_model({200, 30, 800, 100, 20, 400}, {2, 6, 15, 40, 90}), 0.03},
};

smooth_request request_of(const earth& e, unsigned seed = 11)
{
    smooth_request r;
    r.set = synthetic_settings(e.type, e.model.nl);
    r.snd = synthetic_sounding(e.type, 25, e.model, e.noise, seed, 600.0f);
    r.error_floor = 1.25 * e.noise;
    return r;
}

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

// The test's own search: Levenberg-Marquardt with differences for the
// Jacobian on chi-square + weight * roughness at the same thin layers, the
// weight bisected (in log) until chi-square per reading is 1; the roughness it
// reaches at that misfit.
struct peer {
    const smooth_request& r;
    std::vector<double> depths;
    std::vector<double> sd;

    std::vector<double> residuals(const std::vector<double>& m) const
    {
        twin_model tm;
        tm.nlayer = static_cast<int>(m.size());
        double above = 0;
        for (std::size_t k = 0; k < m.size(); ++k) tm.rho[k + 1] = std::pow(10.0, m[k]);
        for (std::size_t k = 0; k < depths.size(); ++k) {
            tm.thk[k + 1] = depths[k] - above;
            above = depths[k];
        }
        std::vector<double> out;
        for (int i = 1; i <= r.snd.n; ++i)
            out.push_back(std::log10(twin_rho(tm, r.set.array_type, r.snd.m[i]) / r.snd.m[i].observed) / sd[0]);
        return out;
    }
    static double chi(const std::vector<double>& e)
    {
        double s = 0;
        for (double v : e) s += v * v;
        return s;
    }
    static double roughness(const std::vector<double>& m)
    {
        double s = 0;
        for (std::size_t k = 0; k + 1 < m.size(); ++k) s += (m[k + 1] - m[k]) * (m[k + 1] - m[k]);
        return s;
    }
    // Minimises chi + w R from m by damped Gauss-Newton steps.
    void minimise(std::vector<double>& m, double w) const
    {
        const std::size_t n = m.size();
        double mu = 1e-2;
        for (int it = 0; it < 40; ++it) {
            const std::vector<double> e = residuals(m);
            const double cost = chi(e) + w * roughness(m);
            std::vector<std::vector<double>> J(e.size(), std::vector<double>(n));
            for (std::size_t j = 0; j < n; ++j) {
                std::vector<double> mp = m;
                mp[j] += 1e-6;
                const std::vector<double> ep = residuals(mp);
                for (std::size_t i = 0; i < e.size(); ++i) J[i][j] = (ep[i] - e[i]) / 1e-6;
            }
            // Normal equations of the data and the roughness rows.
            std::vector<std::vector<double>> A(n, std::vector<double>(n + 1, 0.0));
            for (std::size_t a = 0; a < n; ++a) {
                for (std::size_t b = 0; b < n; ++b)
                    for (std::size_t i = 0; i < e.size(); ++i) A[a][b] += J[i][a] * J[i][b];
                for (std::size_t i = 0; i < e.size(); ++i) A[a][n] -= J[i][a] * e[i];
            }
            for (std::size_t k = 0; k + 1 < n; ++k) {
                A[k][k] += w; A[k + 1][k + 1] += w; A[k][k + 1] -= w; A[k + 1][k] -= w;
                const double d = m[k + 1] - m[k];
                A[k][n] += w * d; A[k + 1][n] -= w * d;
            }
            bool better = false;
            for (int tries = 0; tries < 10 && !better; ++tries) {
                std::vector<std::vector<double>> B = A;
                for (std::size_t a = 0; a < n; ++a) B[a][a] *= 1 + mu;
                for (std::size_t c = 0; c < n; ++c)  // Gaussian elimination, no pivoting needed (SPD)
                    for (std::size_t a = c + 1; a < n; ++a) {
                        const double f = B[a][c] / B[c][c];
                        for (std::size_t b = c; b <= n; ++b) B[a][b] -= f * B[c][b];
                    }
                std::vector<double> step(n);
                for (std::size_t a = n; a-- > 0;) {
                    double v = B[a][n];
                    for (std::size_t b = a + 1; b < n; ++b) v -= B[a][b] * step[b];
                    step[a] = v / B[a][a];
                }
                std::vector<double> next = m;
                for (std::size_t a = 0; a < n; ++a) next[a] += step[a];
                const double c = chi(residuals(next)) + w * roughness(next);
                if (c < cost) {
                    m = next;
                    mu /= 3;
                    better = true;
                } else {
                    mu *= 4;
                }
            }
            if (!better) return;
        }
    }
    // The least roughness at chi-square = target found from start.
    double least_roughness(std::vector<double> m, double target) const
    {
        double lo = -3, hi = 6, best = 1e300;
        for (int k = 0; k < 14; ++k) {
            const double lw = 0.5 * (lo + hi);
            std::vector<double> t = m;
            minimise(t, std::pow(10.0, lw));
            if (chi(residuals(t)) <= target) {
                best = std::min(best, roughness(t));
                m = t;
                lo = lw;
            } else {
                hi = lw;
            }
        }
        return best;
    }
};

TEST(smooth_fit, no_smoother_model_at_the_target)
{
    for (const earth& e : {earths[0], earths[2]}) {
        const smooth_request r = request_of(e);
        const smooth_result s = smooth_fit(r);
        peer p{r, std::vector<double>(s.top.begin() + 1, s.top.end()),
               {std::log10(1.0 + r.error_floor)}};
        const double target = r.snd.n;
        const double from_answer = p.least_roughness(s.log_rho, target);
        const double from_half_space =
            p.least_roughness(std::vector<double>(s.log_rho.size(), 2.0), target);
        EXPECT_GE(from_answer, 0.95 * s.roughness) << e.name;
        EXPECT_GE(from_half_space, 0.95 * s.roughness) << e.name;
    }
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
    std::FILE* f = std::fopen(name.c_str(), "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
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
    f = std::fopen(name.c_str(), "w");
    std::fputs("top_m bottom_m log10_rho rho_ohm_m index\n0 1 2 100 -\n0.5 1 x 10 -\n", f);
    std::fclose(f);
    EXPECT_NE(read_smooth_table(name, back).find("line 3"), std::string::npos);
    const nlohmann::json j = smooth_table_json(t);
    EXPECT_EQ(j["layers"].size(), 4u);
    EXPECT_TRUE(j["layers"][3]["bottom_m"].is_null());
    EXPECT_EQ(j["depth_of_investigation"]["depth_m"], 1.1);
    EXPECT_EQ(j["weight"], 12.5);
}

}  // namespace
