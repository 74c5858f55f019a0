// SPDX-License-Identifier: Apache-2.0
// The smooth models of a profile fitted together: over a line whose middle
// (conductive) layer thins and thickens, the ties bring the stations' log10
// resistivities closer to the truth than the stations fitted apart; and what
// cannot be fitted together is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "smooth_lateral.h"
#include "synthetic.h"

namespace {

constexpr int station_count = 20;

// With ROVA_LONG_RUN defined (the long sweep) the index is computed too,
// and the tests take another suite's name.
#ifdef ROVA_LONG_RUN
constexpr bool long_run = true;
#define SMOOTH_LATERAL smooth_lateral_sweep
#else
constexpr bool long_run = false;
#define SMOOTH_LATERAL smooth_lateral
#endif
constexpr double spacing = 20.0;  // m

// The middle layer from 5 m down, 10 m thick on average, 4 to 16 m.
layer_model truth_at(int i)
{
    const double x = i * spacing;
    const double t = 10.0 + 6.0 * std::sin(2.0 * std::numbers::pi * x / (station_count * spacing / 1.5));
    return synthetic_model({150, 20, 400}, {5, static_cast<float>(5 + t)});
}

std::vector<smooth_station> line()
{
    std::vector<smooth_station> out;
    for (int i = 0; i < station_count; ++i) {
        smooth_station s;
        s.position = i * spacing;
        s.request.set = synthetic_settings(3, 3);
        s.request.snd = synthetic_sounding(3, 20, truth_at(i), 0.03, 100u + static_cast<unsigned>(i), 300.0f);
        s.request.error_floor = 0.03;
        out.push_back(s);
    }
    return out;
}

double log_true_at(const layer_model& m, double depth)
{
    for (int i = 1; i < m.nl; ++i)
        if (depth < m.d[static_cast<std::size_t>(i)]) return std::log10(m.r[static_cast<std::size_t>(i)]);
    return std::log10(m.r[static_cast<std::size_t>(m.nl)]);
}

// The RMS difference of log10 resistivity from the truth over the thin
// layers from 1 m down to where the index says the readings stop seeing.
double error_of(const std::vector<smooth_result>& models, const std::vector<double>& seen)
{
    double sum = 0;
    int count = 0;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const smooth_result& s = models[i];
        for (std::size_t k = 1; k + 1 < s.top.size(); ++k) {
            const double middle = std::sqrt(s.top[k] * s.top[k + 1]);
            if (middle < 1 || middle > seen[i]) continue;
            const double e = s.log_rho[k] - log_true_at(truth_at(static_cast<int>(i)), middle);
            sum += e * e;
            ++count;
        }
    }
    return std::sqrt(sum / count);
}

// The conductance (m / ohm-m) of the ground from the surface to 40 m, and
// its RMS log error against the truth's over the stations.
double conductance(const std::vector<double>& top, const std::vector<double>& log_rho, double below)
{
    double s = 0;
    for (std::size_t k = 0; k < top.size() && top[k] < below; ++k) {
        const double bottom = k + 1 < top.size() ? std::min(top[k + 1], below) : below;
        s += (bottom - top[k]) / std::pow(10.0, log_rho[k]);
    }
    return s;
}

double conductance_error(const std::vector<smooth_result>& models)
{
    double sum = 0;
    for (std::size_t i = 0; i < models.size(); ++i) {
        const layer_model t = truth_at(static_cast<int>(i));
        const std::vector<double> tt = {0, t.d[1], t.d[2]};
        const std::vector<double> tl = {std::log10(t.r[1]), std::log10(t.r[2]), std::log10(t.r[3])};
        const double e = std::log(conductance(models[i].top, models[i].log_rho, 40) / conductance(tt, tl, 40));
        sum += e * e;
    }
    return std::sqrt(sum / static_cast<double>(models.size()));
}

// Against a truth of sharp layers the smooth models' error is mostly the
// smoothing itself, the same tied or apart, so the ties lower the error of
// log10 resistivity by a little (here 3 %); the conductance of the cover and
// the lens, which the readings decide and the noise alone moves, they bring
// closer by more (here 12 %). The errors are taken down to 30 m, above the
// depth of investigation of every station of this line (23 m where the lens
// is thickest, 63 m where it is thinnest: below a conductor the readings see
// little); the long sweep computes the index and checks that order.
TEST(SMOOTH_LATERAL, ties_bring_the_lens_closer_to_the_truth)
{
    const std::vector<smooth_station> stations = line();
    smooth_profile_options o;
    o.tie = 0.3;
    o.index = long_run;
    ASSERT_EQ(smooth_profile_problem(stations, o), "");
    const smooth_profile_result together = smooth_profile_fit(stations, o);
    EXPECT_TRUE(together.target_reached);
    EXPECT_NEAR(together.chi_square, 1.0, 0.02);
    ASSERT_EQ(together.stations.size(), stations.size());

    // Apart, on the same thin layers.
    std::vector<double> depths;
    ASSERT_EQ(smooth_profile_depths(stations, o, depths), "");
    std::vector<smooth_result> apart;
    std::vector<double> seen;
    for (std::size_t i = 0; i < stations.size(); ++i) {
        smooth_request r = stations[i].request;
        r.depths = depths;
        r.index = false;
        apart.push_back(smooth_fit(r));
        seen.push_back(30);
    }
    const double tied = error_of(together.stations, seen), alone = error_of(apart, seen);
    EXPECT_LT(tied, alone);
    EXPECT_LT(conductance_error(together.stations), 0.95 * conductance_error(apart));

    // The lens is there: at its middle, every station's model below 60 ohm-m.
    for (int i = 0; i < station_count; ++i) {
        const smooth_result& s = together.stations[static_cast<std::size_t>(i)];
        const layer_model t = truth_at(i);
        const double middle = std::sqrt(t.d[1] * t.d[2]);
        for (std::size_t k = 1; k + 1 < s.top.size(); ++k)
            if (s.top[k] <= middle && middle < s.top[k + 1]) {
                EXPECT_LT(std::pow(10.0, s.log_rho[k]), 60) << i;
            }
    }
    // Station 3 stands on nearly the thickest lens (15.9 m), station 10 on
    // the thinnest (4 m).
    if (long_run) {
        for (const smooth_result& s : together.stations) EXPECT_GT(s.investigation_depth, 20);
        EXPECT_LT(together.stations[3].investigation_depth, 0.5 * together.stations[10].investigation_depth);
    }
}

TEST(SMOOTH_LATERAL, refusals)
{
    std::vector<smooth_station> stations = line();
    smooth_profile_options o;
    EXPECT_EQ(smooth_profile_problem({stations[0]}, o), "a profile fitted together needs two stations or more");
    o.tie = 0;
    EXPECT_NE(smooth_profile_problem(stations, o), "");
    o.tie = 0.3;
    stations[3].position = stations[2].position;
    EXPECT_EQ(smooth_profile_problem(stations, o), "the positions of stations 3 and 4 do not increase");
    stations = line();
    stations[1].request.held_model = truth_at(1);
    stations[1].request.held.d[1] = true;
    EXPECT_NE(smooth_profile_problem(stations, o).find("held depths"), std::string::npos);
}

}  // namespace
