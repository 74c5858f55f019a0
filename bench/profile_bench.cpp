// SPDX-License-Identifier: Apache-2.0
// Speed of a profile: 100 Schlumberger stations of 25 readings over a
// 4-layer earth whose second and third layers vary along the line (3 %
// noise), fitted apart on all threads (each with the global start, as
// rovaprofile does, and each from its start alone), and the laterally
// constrained fit of all of them together from their fits apart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "global_fit.h"
#include "lateral.h"
#include "synthetic.h"
#include "worker_pool.h"

namespace {

constexpr int stations = 100;

std::vector<lateral_station> profile_stations()
{
    // The depths are built on each other, so they increase at every station: d1 stays within 1.5
    // to 2.5 and d2 lies 3 to 13 below it. At i = 50, x is 500, d1 about 2.38, d2 about 9.43 and
    // d3 about 34.43.
    std::vector<lateral_station> out;
    for (int i = 0; i < stations; ++i) {
        const float x = 10.0f * static_cast<float>(i);
        const float d1 = 2.0f + 0.5f * std::sin(x / 70.0f);
        const float d2 = d1 + 8.0f + 5.0f * std::sin(x / 150.0f);
        const float d3 = d2 + 25.0f;
        lateral_station s;
        s.position = x;
        s.request.set = synthetic_settings(3, 4);
        s.request.snd = synthetic_sounding(3, 25, synthetic_model({200, 30, 400, 60}, {d1, d2, d3}), 0.03,
                                           1000u + static_cast<unsigned>(i), 400.0f);
        s.request.start = synthetic_model({100, 50, 200, 100}, {2, 10, 40});
        // One thread per fit, because fit_apart already spreads the stations over the pool.
        s.request.threads = 1;
        out.push_back(s);
    }
    return out;
}

// What fit_station gets through the pool's untyped context pointer. It owns neither vector; both
// must outlive the pool run.
struct apart_run {
    std::vector<lateral_station>* stations;
    std::vector<fit_result>* fits;
    bool global;
};

// Task i reads station i and writes slot i alone, so tasks running at once need no lock.
void fit_station(void* context, int i)
{
    apart_run& a = *static_cast<apart_run*>(context);
    const fit_request& r = (*a.stations)[static_cast<std::size_t>(i)].request;
    (*a.fits)[static_cast<std::size_t>(i)] = a.global ? global_fit(r).best : fit_model(r);
}

std::vector<fit_result> fit_apart(std::vector<lateral_station>& s, bool global)
{
    // Sized before the run, so every task finds its slot and the vector never reallocates under
    // the threads.
    std::vector<fit_result> fits(s.size());
    apart_run a{&s, &fits, global};
    run_on_pool(static_cast<int>(s.size()), 0, fit_station, &a);
    return fits;
}

// Needs at least one value: an empty list gives 0 / 0, which is NaN.
double mean_rms(const std::vector<double>& rms)
{
    double sum = 0;
    for (double v : rms) sum += v;
    return sum / static_cast<double>(rms.size());
}

void bm_profile_apart(benchmark::State& state)
{
    std::vector<lateral_station> s = profile_stations();
    const bool global = state.range(0) != 0;
    std::vector<fit_result> fits;
    for (auto _ : state) fits = fit_apart(s, global);
    // Gathered after the timed loop, from the fits of its last iteration.
    std::vector<double> rms;
    for (const fit_result& f : fits) rms.push_back(f.rms);
    state.counters["mean_rms_percent"] = mean_rms(rms);
}
BENCHMARK(bm_profile_apart)->Arg(1)->Arg(0)->ArgName("global")->Unit(benchmark::kMillisecond)->Iterations(1);

void bm_profile_lateral(benchmark::State& state)
{
    std::vector<lateral_station> s = profile_stations();
    // The fits apart are made before the loop, so the time covers fit_lateral alone. Each station
    // then starts from its own fitted model, with a noise level derived from that fit's rms.
    const std::vector<fit_result> fits = fit_apart(s, true);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i].request.start = fits[i].model;
        s[i].noise = noise_of_rms(fits[i].rms);
    }
    lateral_options o;
    o.tie = 0.3;
    lateral_result r;
    for (auto _ : state) r = fit_lateral(s, o);
    state.counters["iterations"] = r.iterations;
    state.counters["mean_rms_percent"] = mean_rms(r.rms);
}
BENCHMARK(bm_profile_lateral)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
