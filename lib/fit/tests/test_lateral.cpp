// SPDX-License-Identifier: Apache-2.0
// The laterally constrained fit of a profile: a synthetic line of soundings
// over a three-layer earth whose middle layer thins and thickens; tied
// together, the stations find that layer's thickness closer to the truth than
// fitted apart. And the rules: held values stay held, what cannot be fitted
// together is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "lateral.h"
#include "synthetic.h"

namespace {

constexpr int station_count = 30;
constexpr double spacing = 20.0;  // m

// The middle layer from 5 m down, 10 m thick on average, 4 to 16 m.
layer_model truth_at(int i)
{
    const double x = i * spacing;
    const double t = 10.0 + 6.0 * std::sin(2.0 * std::numbers::pi * x / (station_count * spacing / 1.5));
    return synthetic_model({150, 20, 400}, {5, static_cast<float>(5 + t)});
}

double log_thickness_error(const std::vector<layer_model>& models)
{
    double sum = 0;
    for (int i = 0; i < station_count; ++i) {
        const layer_model& m = models[static_cast<std::size_t>(i)];
        const layer_model t = truth_at(i);
        const double e = std::log((m.d[2] - m.d[1]) / (t.d[2] - t.d[1]));
        sum += e * e;
    }
    return std::sqrt(sum / station_count);
}

// Each station fitted alone from one start, which here ends where the
// global start does (the same log-thickness error, 1.40), in a tenth of the
// time.
std::vector<lateral_station> profile_fitted_apart(std::vector<layer_model>& apart)
{
    std::vector<lateral_station> stations;
    for (int i = 0; i < station_count; ++i) {
        lateral_station s;
        s.position = i * spacing;
        s.request.set = synthetic_settings(3, 3);
        s.request.snd = synthetic_sounding(3, 20, truth_at(i), 0.03, 100u + static_cast<unsigned>(i), 300.0f);
        s.request.start = synthetic_model({100, 40, 200}, {3, 25});
        s.request.threads = 1;
        const fit_result fit = fit_model(s.request);
        apart.push_back(fit.model);
        s.request.start = fit.model;
        s.noise = noise_of_rms(fit.rms);
        stations.push_back(s);
    }
    return stations;
}

TEST(lateral_fit, ties_bring_a_thinning_layer_closer_to_the_truth)
{
    std::vector<layer_model> apart;
    const std::vector<lateral_station> stations = profile_fitted_apart(apart);
    lateral_options o;
    o.tie = 0.3;
    ASSERT_EQ(lateral_problem(stations, o), "");
    const lateral_result tied = fit_lateral(stations, o);
    ASSERT_TRUE(tied.usable);
    ASSERT_EQ(tied.models.size(), stations.size());
    const double e_apart = log_thickness_error(apart);
    const double e_tied = log_thickness_error(tied.models);
    EXPECT_LT(e_tied, 0.5 * e_apart) << "apart " << e_apart << ", tied " << e_tied;
    // The data still fit: every station's misfit near the noise of 3 %.
    for (double rms : tied.rms) EXPECT_LT(rms, 3.0);
}

TEST(lateral_fit, held_values_stay_held_and_bad_profiles_are_refused)
{
    std::vector<lateral_station> stations;
    for (int i = 0; i < 4; ++i) {
        lateral_station s;
        s.position = i * spacing;
        s.request.set = synthetic_settings(3, 3);
        s.request.snd = synthetic_sounding(3, 15, truth_at(i), 0.03, 5u + static_cast<unsigned>(i), 300.0f);
        s.request.start = synthetic_model({100, 40, 200}, {3, 25});
        stations.push_back(s);
    }
    // A borehole at station 2: the first interface at 5 m and r3 held.
    stations[1].request.start.d[1] = 5.0f;
    stations[1].request.start.r[3] = 400.0f;
    ASSERT_EQ(parse_held_list("d1,r3", 3, stations[1].request.held), "");
    lateral_options o;
    const lateral_result r = fit_lateral(stations, o);
    EXPECT_EQ(r.models[1].d[1], 5.0f);
    EXPECT_EQ(r.models[1].r[3], 400.0f);

    struct refusal {
        const char* what;
        void (*spoil)(std::vector<lateral_station>&, lateral_options&);
        const char* message;
    };
    const refusal cases[] = {
        {"one station", [](std::vector<lateral_station>& s, lateral_options&) { s.resize(1); },
         "a profile fitted together needs two stations or more"},
        {"no tie", [](std::vector<lateral_station>&, lateral_options& op) { op.tie = 0; },
         "the relative standard deviation of the ties should be above 0"},
        {"positions", [](std::vector<lateral_station>& s, lateral_options&) { s[2].position = s[1].position; },
         "the positions of stations 2 and 3 do not increase"},
        {"layer counts", [](std::vector<lateral_station>& s, lateral_options&) {
             s[3].request.set.nlayer = 4;
             s[3].request.start = synthetic_model({100, 40, 200, 50}, {3, 25, 60});
         }, "station 4 has 4 layers and station 1 3; stations fitted together need one layer count"},
    };
    for (const refusal& c : cases) {
        std::vector<lateral_station> s = stations;
        lateral_options op;
        c.spoil(s, op);
        EXPECT_EQ(lateral_problem(s, op), c.message) << c.what;
    }
}

}  // namespace
