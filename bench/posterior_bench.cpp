// SPDX-License-Identifier: Apache-2.0
// Speed of the posterior sampler: the misfit of one earth of the bundled
// 25-reading Schlumberger sounding (the forward model of every reading) on
// one thread, and the posterior of that sounding with 10^6 earths in all
// (8 chains, 4 of them tempered) on every thread the pool gives and on one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

#include "examples.h"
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

}  // namespace
