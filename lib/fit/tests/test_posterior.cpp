// SPDX-License-Identifier: Apache-2.0
// The posterior sampler checked against answers known beforehand: with no
// data it must reproduce the prior, with a linear problem of Gaussian
// posterior its mean and covariance, and the same seed must give the same
// earths whatever the number of threads.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "posterior.h"
#include "posterior_stats.h"
#include "posterior_steps.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

earth_prior wide_prior(int fewest, int most)
{
    earth_prior p;
    p.fewest = fewest;
    p.most = most;
    p.rho_low = 1;
    p.rho_high = 1e4;
    p.depth_low = 1;
    p.depth_high = 1000;
    p.min_thickness = 2;
    return p;
}

// Chi-square of observed against expected counts (both summing to the
// same total).
double chi_square(const std::vector<double>& observed, const std::vector<double>& expected)
{
    double x = 0;
    for (std::size_t i = 0; i < observed.size(); ++i)
        x += (observed[i] - expected[i]) * (observed[i] - expected[i]) / expected[i];
    return x;
}

// The prior drawn directly: count uniform, free depths independent and
// uniform in log depth, earths breaking the least thickness drawn again.
// Returns the share of each count and of each of `bins` log-depth bins
// among all interfaces.
void direct_prior(const earth_prior& p, int draws, int bins, std::vector<double>& counts,
                  std::vector<double>& depths)
{
    random_stream r = make_stream(99, 0);
    counts.assign(at(p.most + 1), 0);
    depths.assign(at(bins), 0);
    for (int n = 0; n < draws;) {
        const int nl = p.fewest + uniform_index(r, p.most - p.fewest + 1);
        std::vector<double> d = p.held_depths;
        for (int k = 0; k < nl - 1 - static_cast<int>(p.held_depths.size()); ++k)
            d.push_back(p.depth_low * std::pow(p.depth_high / p.depth_low, uniform01(r)));
        std::sort(d.begin(), d.end());
        bool ok = true;
        double above = 0;
        for (double v : d) {
            ok = ok && v - above >= p.min_thickness;
            above = v;
        }
        if (!ok) continue;
        ++n;
        counts[at(nl)] += 1;
        for (double v : d) {
            const int b = static_cast<int>(std::log(v / p.depth_low) / std::log(p.depth_high / p.depth_low) * bins);
            depths[at(std::min(b, bins - 1))] += 1;
        }
    }
}

sampler_settings quick_settings(long total, int chains, int cold)
{
    sampler_settings s;
    s.total = total;
    s.chains = chains;
    s.cold_chains = cold;
    s.cells = 20;
    s.rho_bins = 60;
    return s;
}

// With a constant likelihood the kept earths are draws of the prior: the
// layer counts and the depths of the interfaces pass a chi-square test at
// the 0.1 % level (a sound sampler fails it once in a thousand seeds; the
// seed is fixed). The kept earths are 200 steps apart in each chain, far
// more than the chains' correlation length with no data.
TEST(posterior_prior, no_data_reproduces_the_prior)
{
    const earth_prior prior = wide_prior(2, 6);
    sampler_settings s = quick_settings(800000, 4, 4);
    s.kept = 2000;
    const posterior_result r = sample_posterior(prior, [](const earth_state&) { return 0.0; }, 0, s);
    ASSERT_EQ(r.kept.size(), 2000u);

    std::vector<double> counts, depth_share;
    const int bins = 8;
    direct_prior(prior, 400000, bins, counts, depth_share);
    std::vector<double> seen_counts(at(prior.most + 1), 0), seen_depths(at(bins), 0);
    double interfaces = 0;
    for (const kept_earth& k : r.kept) {
        seen_counts[at(k.earth.nl)] += 1;
        for (int j = 1; j < k.earth.nl; ++j) {
            const double x = std::log(k.earth.depth[at(j)]) / std::log(1000.0);
            seen_depths[at(std::min(static_cast<int>(x * bins), bins - 1))] += 1;
            interfaces += 1;
        }
    }
    std::vector<double> obs, exp;
    for (int nl = prior.fewest; nl <= prior.most; ++nl) {
        obs.push_back(seen_counts[at(nl)]);
        exp.push_back(counts[at(nl)] / 400000.0 * 2000.0);
    }
    EXPECT_LT(chi_square(obs, exp), 18.47);  // 4 degrees of freedom, 0.1 %
    double all_depths = 0;
    for (double v : depth_share) all_depths += v;
    std::vector<double> dexp;
    for (double v : depth_share) dexp.push_back(v / all_depths * interfaces);
    EXPECT_LT(chi_square(seen_depths, dexp), 24.32);  // 7 degrees of freedom, 0.1 %

    // the tallies of every step agree with the kept earths
    double p_sum = 0;
    for (int nl = prior.fewest; nl <= prior.most; ++nl) {
        p_sum += r.count_probability[at(nl)];
        EXPECT_NEAR(r.count_probability[at(nl)], counts[at(nl)] / 400000.0, 0.03);
    }
    EXPECT_NEAR(p_sum, 1.0, 1e-12);
    // every resistivity equally likely: the median is the bounds' geometric mean
    for (const depth_cell& c : r.cells) EXPECT_NEAR(std::log10(c.p50), 2.0, 0.25);
    EXPECT_LT(r.scale_reduction_count, 1.05);
}

// A held depth is an interface of every earth, and the other interfaces keep
// the least thickness from it.
TEST(posterior_prior, held_depth_in_every_earth)
{
    earth_prior prior = wide_prior(3, 5);
    prior.held_depths = {30.0};
    sampler_settings s = quick_settings(40000, 2, 2);
    s.kept = 500;
    const posterior_result r = sample_posterior(prior, [](const earth_state&) { return 0.0; }, 0, s);
    ASSERT_FALSE(r.kept.empty());
    for (const kept_earth& k : r.kept) {
        int held = 0;
        for (int j = 1; j < k.earth.nl; ++j) {
            if (k.earth.held[at(j)]) {
                ++held;
                EXPECT_EQ(k.earth.depth[at(j)], 30.0);
            } else {
                EXPECT_GE(std::abs(k.earth.depth[at(j)] - 30.0), prior.min_thickness);
            }
        }
        EXPECT_EQ(held, 1);
    }
}

// A linear problem in the logs (r1, r2, d1) with a Gaussian posterior of
// known mean and covariance, the bounds far away: the sample mean within
// 0.04 (natural log) and every covariance within 15 % of the largest
// variance, for the cold chains alone and with tempered ones exchanging.
struct gaussian_toy {
    std::array<double, 3> mean{std::log(100.0), std::log(20.0), std::log(10.0)};
    std::array<double, 3> sd{0.2, 0.3, 0.15};
    double correlation = 0.6;  // between log r1 and log d1
    std::array<std::array<double, 3>, 3> covariance() const
    {
        std::array<std::array<double, 3>, 3> c{};
        for (int i = 0; i < 3; ++i) c[at(i)][at(i)] = sd[at(i)] * sd[at(i)];
        c[0][2] = c[2][0] = correlation * sd[0] * sd[2];
        return c;
    }
    double misfit(const earth_state& e) const
    {
        const double x[3] = {e.log_rho[1] - mean[0], e.log_rho[2] - mean[1],
                             std::log(e.depth[1]) - mean[2]};
        // the inverse of the covariance: r2 apart, r1 and d1 a 2x2 block
        const double det = 1 - correlation * correlation;
        const double a = x[0] / sd[0], c = x[2] / sd[2];
        return (a * a - 2 * correlation * a * c + c * c) / det + x[1] * x[1] / (sd[1] * sd[1]);
    }
};

TEST(posterior_toy, linear_gaussian_mean_and_covariance)
{
    const gaussian_toy toy;
    earth_prior prior = wide_prior(2, 2);
    prior.rho_low = 1e-2;
    prior.rho_high = 1e6;
    prior.depth_low = 0.01;
    prior.depth_high = 1e4;
    prior.min_thickness = 0;
    for (const int hot : {0, 2}) {
        sampler_settings s = quick_settings(400000, 4 + hot, 4);
        s.kept = 20000;
        const posterior_result r = sample_posterior(
            prior, [&](const earth_state& e) { return toy.misfit(e); }, 3, s);
        std::array<double, 3> m{};
        std::vector<std::array<double, 3>> x;
        for (const kept_earth& k : r.kept)
            x.push_back({k.earth.log_rho[1], k.earth.log_rho[2], std::log(k.earth.depth[1])});
        for (const auto& v : x)
            for (std::size_t i = 0; i < 3; ++i) m[i] += v[i] / static_cast<double>(x.size());
        const auto c = toy.covariance();
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(m[i], toy.mean[i], 0.04) << "hot chains " << hot << ", value " << i;
            for (std::size_t j = 0; j < 3; ++j) {
                double cov = 0;
                for (const auto& v : x) cov += (v[i] - m[i]) * (v[j] - m[j]);
                cov /= static_cast<double>(x.size() - 1);
                EXPECT_NEAR(cov, c[i][j], 0.15 * 0.09) << "hot chains " << hot << ", " << i << j;
            }
        }
        EXPECT_LT(r.scale_reduction_misfit, 1.1);
        if (hot > 0) {
            EXPECT_GT(r.exchange_acceptance, 0.1);
        }
    }
}

// The same seed gives the same earths on one thread and on four; another
// seed gives others.
TEST(posterior_toy, same_seed_same_earths_on_any_number_of_threads)
{
    const gaussian_toy toy;
    earth_prior prior = wide_prior(2, 5);
    prior.min_thickness = 0.5;
    auto run = [&](int threads, std::uint64_t seed) {
        sampler_settings s = quick_settings(40000, 6, 3);
        s.threads = threads;
        s.seed = seed;
        s.kept = 300;
        return sample_posterior(prior, [&](const earth_state& e) { return toy.misfit(e); }, 3, s);
    };
    const posterior_result a = run(1, 5), b = run(4, 5), c = run(4, 6);
    ASSERT_EQ(a.kept.size(), b.kept.size());
    bool differs = false;
    for (std::size_t i = 0; i < a.kept.size(); ++i) {
        EXPECT_EQ(a.kept[i].misfit, b.kept[i].misfit);
        EXPECT_EQ(a.kept[i].earth.nl, b.kept[i].earth.nl);
        differs = differs || i >= c.kept.size() || a.kept[i].misfit != c.kept[i].misfit;
    }
    EXPECT_EQ(a.best.misfit, b.best.misfit);
    EXPECT_EQ(a.count_probability, b.count_probability);
    EXPECT_TRUE(differs);
}

// Stopped at once: nothing sampled, and said so.
TEST(posterior_toy, cancel_keeps_what_was_sampled)
{
    std::atomic<bool> stop{false};
    sampler_settings s = quick_settings(100000, 2, 2);
    int calls = 0;
    s.progress = [&](long, long, double) { return ++calls < 3; };
    const posterior_result r = sample_posterior(wide_prior(2, 4), [](const earth_state&) { return 0.0; }, 0, s);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.visited, 2 * 2 * 100);  // two rounds of 50000 / 500 steps in each of two chains
    s.progress = {};
    s.cancel = &stop;
    stop = true;
    const posterior_result none = sample_posterior(wide_prior(2, 4), [](const earth_state&) { return 0.0; }, 0, s);
    EXPECT_TRUE(none.stopped);
    EXPECT_EQ(none.visited, 0);
}

TEST(posterior_prior, problems)
{
    struct bad_case {
        const char* what;
        void (*spoil)(earth_prior&);
    };
    const bad_case cases[] = {
        {"counts reversed", [](earth_prior& p) { p.fewest = 5, p.most = 3; }},
        {"count of 1", [](earth_prior& p) { p.fewest = 1; }},
        {"count of 11", [](earth_prior& p) { p.most = 11; }},
        {"resistivity bounds", [](earth_prior& p) { p.rho_high = p.rho_low; }},
        {"depth bounds", [](earth_prior& p) { p.depth_low = 0; }},
        {"held depths too many", [](earth_prior& p) { p.held_depths = {5, 50}; }},
        {"held depths too close", [](earth_prior& p) { p.fewest = 4, p.held_depths = {5, 6}; }},
        {"held resistivity, counts", [](earth_prior& p) { p.held_rho[1] = 100; }},
        {"held resistivity, bounds", [](earth_prior& p) { p.most = 2, p.held_rho[1] = 1e5; }},
    };
    for (const bad_case& c : cases) {
        earth_prior p = wide_prior(2, 6);
        c.spoil(p);
        EXPECT_NE(prior_problem(p), "") << c.what;
    }
    EXPECT_EQ(prior_problem(wide_prior(2, 6)), "");
}

// The convergence measures on chains of known behaviour: independent draws
// give a scale reduction near 1 and an effective size near their number;
// chains about different means a large reduction; a chain of
// autocorrelation 0.8 about (1 - 0.8) / (1 + 0.8) of its length.
TEST(posterior_stats, scale_reduction_and_effective_size)
{
    random_stream r = make_stream(3, 0);
    std::vector<std::vector<double>> same(4), apart(4), sticky(4);
    for (int c = 0; c < 4; ++c) {
        double x = 0;
        for (int i = 0; i < 5000; ++i) {
            same[at(c)].push_back(normal01(r));
            apart[at(c)].push_back(normal01(r) + c);
            x = 0.8 * x + normal01(r);
            sticky[at(c)].push_back(x);
        }
    }
    EXPECT_NEAR(split_scale_reduction(same), 1.0, 0.01);
    EXPECT_GT(split_scale_reduction(apart), 1.3);
    EXPECT_NEAR(effective_sample_size(same), 20000, 2000);
    EXPECT_NEAR(effective_sample_size(sticky), 20000 * 0.2 / 1.8, 600);
    EXPECT_EQ(split_scale_reduction({{2, 2, 2, 2}, {2, 2, 2, 2}}), 1.0);
}

}  // namespace
