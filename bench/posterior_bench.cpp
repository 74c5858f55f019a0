// SPDX-License-Identifier: Apache-2.0
// Speed of the posterior sampler: the misfit of one earth of the bundled
// 25-reading Schlumberger sounding (the forward model of every reading) on
// one thread, the posterior of that sounding with 10^6 earths in all (8
// chains, 4 of them tempered) on every thread the pool gives and on one, and
// a profile of 15 Schlumberger stations (20 readings, AB/2 1.5-150 m, 3 %
// noise over sand, clay and bedrock) sampled apart as rovaprofile
// --posterior does, 10^6 earths a station, the stations spread over the
// pool.
#include <benchmark/benchmark.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "examples.h"
#include "global_fit.h"
#include "synthetic.h"
#include "posterior_sounding.h"
#include "worker_pool.h"

namespace {

void setup(earth_prior& prior, sounding_likelihood& likelihood)
{
    const fit_request r = example_request("schlumberger.crd", "form_schlumberger.crd");
    posterior_choice choice;
    if (!posterior_setup(r, choice, prior, likelihood).empty()) std::abort();
}

void bm_posterior_misfit_schlumberger(benchmark::State& state)
{
    earth_prior prior;
    sounding_likelihood likelihood;
    setup(prior, likelihood);
    earth_state e = prior_start(prior);
    e.nl = 5;
    const double rho[] = {120, 30, 260, 12, 12};
    const double depth[] = {1.8, 7.5, 35, 60};
    for (int i = 1; i <= 5; ++i) e.log_rho[static_cast<std::size_t>(i)] = std::log(rho[i - 1]);
    for (int k = 1; k <= 4; ++k) e.depth[static_cast<std::size_t>(k)] = depth[k - 1];
    double m = 0;
    for (auto _ : state) {
        m = sounding_misfit(likelihood, e);
        benchmark::DoNotOptimize(m);
    }
    state.counters["earths_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel("25 readings, 5 layers, one thread");
}
BENCHMARK(bm_posterior_misfit_schlumberger);

void bm_posterior_schlumberger(benchmark::State& state)
{
    earth_prior prior;
    sounding_likelihood likelihood;
    setup(prior, likelihood);
    sampler_settings s;
    s.total = 1000000;
    s.threads = static_cast<int>(state.range(0));
    posterior_result r;
    for (auto _ : state) r = sample_sounding_posterior(prior, likelihood, s);
    const int threads = s.threads > 0 ? s.threads : default_pool_threads();
    state.counters["threads"] = threads;
    state.counters["earths_per_second_per_thread"] =
        static_cast<double>(r.visited) / r.seconds / threads;
    state.counters["scale_reduction"] = r.scale_reduction_misfit;
    state.counters["most_probable"] = r.most_probable;
    state.SetLabel("10^6 earths, 8 chains");
}
BENCHMARK(bm_posterior_schlumberger)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1);

struct profile_run {
    std::vector<fit_request> requests;
    std::vector<posterior_result> results;
};

void sample_station(void* context, int i)
{
    profile_run& p = *static_cast<profile_run*>(context);
    const fit_request& r = p.requests[static_cast<std::size_t>(i)];
    earth_prior prior;
    sounding_likelihood likelihood;
    posterior_choice choice;
    if (!posterior_setup(r, choice, prior, likelihood).empty()) std::abort();
    sampler_settings s;
    s.threads = 1;
    p.results[static_cast<std::size_t>(i)] = sample_sounding_posterior(prior, likelihood, s);
}

void bm_posterior_profile_15(benchmark::State& state)
{
    profile_run p;
    for (int i = 0; i < 15; ++i) {
        const float clay = 3.0f + 10.0f * (0.5f + 0.5f * std::sin(static_cast<float>(i) / 3.0f));
        fit_request r;
        r.set = synthetic_settings(3, 3);
        r.snd = synthetic_sounding(3, 20, synthetic_model({180, 18, 600}, {3, 3 + clay}), 0.03,
                                   500u + static_cast<unsigned>(i), 150.0f);
        r.start = synthetic_model({100, 50, 200}, {2, 10});
        r.bounds = physical_bounds(r.set, r.snd, r.start, r.held);
        p.requests.push_back(r);
    }
    p.results.resize(p.requests.size());
    for (auto _ : state) run_on_pool(15, 0, sample_station, &p);
    long earths = 0;
    double worst = 0;
    for (const posterior_result& r : p.results) {
        earths += r.visited;
        worst = std::max(worst, r.scale_reduction_misfit);
    }
    state.counters["earths"] = static_cast<double>(earths);
    state.counters["threads"] = default_pool_threads();
    state.counters["worst_scale_reduction"] = worst;
    state.SetLabel("15 stations, 10^6 earths each");
}
BENCHMARK(bm_posterior_profile_15)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
