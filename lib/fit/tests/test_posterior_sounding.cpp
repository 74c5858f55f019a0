// SPDX-License-Identifier: Apache-2.0
// The posterior of synthetic Schlumberger soundings of known earths (30
// readings, AB/2 1.5-500 m, 2.5 % noise, each reading's error given as
// 2.5 %): the true layer count among the two most probable, the truth
// inside the 5-95 % band at every depth the readings see, and the
// probability of an interface peaking within 30 % of each true interface
// depth. One earth in the normal run (counts 2 to 5, a short run); the
// sweep of 2- to 5-layer earths and several noise seeds (counts 2 to 8)
// runs with ROVA_POSTERIOR_SWEEP=1:
//   ROVA_POSTERIOR_SWEEP=1 ctest --test-dir build -L posterior
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "posterior_sounding.h"
#include "synthetic.h"

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

struct verdict {
    int rank = 0;             // of the true count, 1 the most probable
    std::string outside;      // the first depth where the truth left the band
    std::string missed;       // the first interface without a peak near it
};

// The depths the readings see: from the shallowest AB/2 to a quarter of the
// widest, away from the true interfaces (within 15 % of one the band holds
// both layers' values, and the cell's middle may lie on either side).
bool seen(double depth, const layer_model& truth)
{
    if (depth < 1.5 || depth > 500.0 / 4) return false;
    for (int k = 1; k < truth.nl; ++k)
        if (std::abs(std::log(depth / truth.d[at(k)])) < std::log(1.15)) return false;
    return true;
}

double true_rho(double depth, const layer_model& truth)
{
    int i = 1;
    while (i < truth.nl && truth.d[at(i)] < depth) ++i;
    return truth.r[at(i)];
}

verdict judge(const layer_model& truth, double noise, unsigned seed, long total, int most = 8)
{
    fit_request r;
    r.set = synthetic_settings(3, truth.nl);
    r.snd = synthetic_sounding(3, 30, truth, noise, seed, 500.0f);
    for (int i = 1; i <= r.snd.n; ++i) r.snd.m[at(i)].error = static_cast<float>(noise);
    r.bounds = {1, 3000, 0.5, 500};
    r.start = truth;
    posterior_choice choice;
    choice.fewest = 2;
    choice.most = most;
    earth_prior prior;
    sounding_likelihood l;
    EXPECT_EQ(posterior_setup(r, choice, prior, l), "");
    sampler_settings s;
    s.total = total;
    const posterior_result p = sample_sounding_posterior(prior, l, s);

    verdict v;
    if (std::getenv("ROVA_POSTERIOR_SHOW")) {
        std::printf("R %.3f %.3f ess %.0f %.0f acc %.3f %.3f %.3f %.3f x %.3f counts", p.scale_reduction_misfit,
                p.scale_reduction_count, p.effective_misfit, p.effective_count, p.acceptance[0],
                p.acceptance[1], p.acceptance[2], p.acceptance[3], p.exchange_acceptance);
        for (int nl = 2; nl <= most; ++nl) std::printf(" %.3f", p.count_probability[at(nl)]);
        std::printf(" best %d %.1f\n", p.best.earth.nl, p.best.misfit);
    }
    v.rank = 1;
    for (int nl = 2; nl <= most; ++nl)
        if (p.count_probability[at(nl)] > p.count_probability[at(truth.nl)]) ++v.rank;
    for (const depth_cell& c : p.cells) {
        const double mid = std::sqrt(c.top * c.bottom);
        const double rho = true_rho(mid, truth);
        if (v.outside.empty() && seen(mid, truth) && (rho < c.p5 || rho > c.p95))
            v.outside = std::to_string(mid) + " m: " + std::to_string(rho) + " not in " +
                        std::to_string(c.p5) + " to " + std::to_string(c.p95);
    }
    // the peak of the interface probability over a factor of 2 about each
    // interface lies within 30 % of it
    for (int k = 1; k < truth.nl; ++k) {
        const double d = truth.d[at(k)];
        double best = -1, where = 0;
        for (const depth_cell& c : p.cells) {
            const double mid = std::sqrt(c.top * c.bottom);
            if (mid < d / 2 || mid > 2 * d || c.interface <= best) continue;
            best = c.interface;
            where = mid;
        }
        if (v.missed.empty() && std::abs(std::log(where / d)) > std::log(1.3))
            v.missed = "interface at " + std::to_string(d) + " m peaks at " + std::to_string(where) + " m";
    }
    return v;
}

struct earth_case {
    const char* name;
    layer_model truth;
};

TEST(posterior_sounding, three_layer_earth)
{
#ifdef ROVA_SANITIZED
    GTEST_SKIP() << "the sanitizer build leaves this earth to the other builds";
#endif
    const layer_model truth = synthetic_model({100, 20, 400}, {4, 20});
    const verdict v = judge(truth, 0.03, 3, 160000, 5);
    EXPECT_LE(v.rank, 2);
    EXPECT_EQ(v.outside, "");
    EXPECT_EQ(v.missed, "");
}

TEST(posterior_sounding, sweep_of_earths)
{
    if (!std::getenv("ROVA_POSTERIOR_SWEEP")) GTEST_SKIP() << "set ROVA_POSTERIOR_SWEEP=1 to run";
    const earth_case cases[] = {
        {"2 layers, conductive below", synthetic_model({200, 20}, {8})},
        {"2 layers, resistive below", synthetic_model({30, 500}, {15})},
        {"3 layers, H", synthetic_model({100, 20, 400}, {4, 20})},
        {"3 layers, K", synthetic_model({40, 400, 10}, {3, 15})},
        {"4 layers, HK", synthetic_model({120, 30, 260, 12}, {2, 8, 35})},
        {"4 layers, KH", synthetic_model({20, 300, 15, 800}, {2, 10, 40})},
        {"5 layers", synthetic_model({150, 30, 300, 20, 500}, {1.5, 5, 15, 60})},
    };
    for (const earth_case& c : cases)
        for (const unsigned seed : {3u, 11u, 23u}) {
            const verdict v = judge(c.truth, seed == 11u ? 0.02 : 0.03, seed, 400000);
            EXPECT_LE(v.rank, 2) << c.name << ", seed " << seed;
            EXPECT_EQ(v.outside, "") << c.name << ", seed " << seed;
            EXPECT_EQ(v.missed, "") << c.name << ", seed " << seed;
        }
}

}  // namespace
