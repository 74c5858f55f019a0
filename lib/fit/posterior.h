// SPDX-License-Identifier: Apache-2.0
// The posterior of layered earths: reversible-jump Markov chain Monte Carlo
// over the number of layers, their interface depths and resistivities (and,
// when asked, a factor on the readings' errors), with several chains on the
// worker pool exchanging their states by parallel tempering.
//
// The prior: the layer count uniform within [fewest, most]; given the
// count, the free interfaces independent and uniform in log depth within
// [depth_low, depth_high] and the resistivities independent and uniform in
// log resistivity within [rho_low, rho_high]; every earth with a layer
// thinner than min_thickness (the surface and the held interfaces counting
// as interfaces) left out, so the prior of a count is the uniform one times
// the share of its earths that keep the least thickness. The noise factor is
// uniform in log within [noise_low, noise_high].
//
// The likelihood is a function of the earth (misfit_fn), swapped for tests.
// Nothing is read, written or printed here.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "posterior_earth.h"
#include "types.h"

// Why the prior cannot be sampled ("" when it can): counts outside 2..10 or
// reversed, empty or non-positive bounds, held depths outside the depth
// bounds, closer than the least thickness, or more than the most count
// allows, held resistivities with a range of counts or outside the bounds.
std::string prior_problem(const earth_prior& prior);

// The misfit of an earth at unit noise factor: the sum over the readings
// used of (residual / its standard deviation)^2; infinite (or NaN) when the
// earth cannot be computed. Called from the chains' threads at once.
using misfit_fn = std::function<double(const earth_state&)>;

struct sampler_settings {
    long total = 1000000;   // earths visited over all chains, the burn-in included
    int chains = 8;         // all chains
    int cold_chains = 4;    // of them at temperature 1 (the others tempered)
    double hottest = 10;    // the highest temperature; the tempered ones geometric up to it
    double burn_in = 0.5;   // the share of each chain left out at its start
    int kept = 2000;        // earths kept (thinned evenly) over the cold chains, a share each
    // Steps of each chain between exchanges; 0: a 500th of a chain's steps,
    // from 25 to 200 (long segments spare the threads the waiting for each
    // other, short ones give a short run its exchanges).
    int segment = 0;
    std::uint64_t seed = 1;
    int threads = 0;        // as for run_on_pool
    int cells = 100;        // depth cells of the table (log spaced over the depth bounds)
    int rho_bins = 240;     // bins of log resistivity per cell
    // Told between segments: earths done of total and the seconds so far;
    // returning false stops the sampling (what was sampled is kept).
    std::function<bool(long done, long total, double seconds)> progress;
    const std::atomic<bool>* cancel = nullptr;
};

// One depth cell of the table: its top and bottom (m), the 5, 50 and 95 %
// quantiles of the resistivity at its middle (ohm-m, from the log) and the
// probability of an interface within it.
struct depth_cell {
    double top = 0, bottom = 0;
    double p5 = 0, p50 = 0, p95 = 0;
    double interface = 0;
};

// An earth kept, with its misfit at unit noise factor.
struct kept_earth {
    earth_state earth;
    double misfit = 0;
    int chain = 0;
    long step = 0;
};

struct posterior_result {
    long visited = 0;        // earths visited over all chains
    long evaluations = 0;    // misfits computed
    long cold_samples = 0;   // earths of the cold chains after the burn-in
    double seconds = 0;
    bool stopped = false;    // ended by cancel or progress before the total
    long burn_in = 0;        // steps left out at each chain's start
    long thinning = 1;       // about one earth kept in thinning steps of a cold chain
    // Probability of each layer count (index nl, 0..max_layers).
    std::array<double, max_layers + 1> count_probability{};
    int most_probable = 0;
    std::vector<depth_cell> cells;
    std::vector<kept_earth> kept;
    // The earth of least misfit (highest posterior) at the most probable
    // count, and the mean earth of that count (means of log resistivity and
    // log depth, layer by layer).
    kept_earth best;
    earth_state mean;
    double noise_mean = 1;   // the mean noise factor (1 unless sampled)
    // Convergence: the potential scale reduction between the cold chains
    // (each split in two halves) of the misfit and of the layer count, and
    // the effective sample size of each over the cold chains.
    double scale_reduction_misfit = 0, scale_reduction_count = 0;
    double effective_misfit = 0, effective_count = 0;
    // Acceptance of each step at temperature 1: birth, death, move, change,
    // noise; and of the exchanges between temperatures.
    std::array<double, 5> acceptance{};
    double exchange_acceptance = 0;
};

// Samples the posterior. Precondition: prior_problem(prior) is "" and
// settings.chains > settings.cold_chains >= 1 or chains == cold_chains.
// The result depends on the seed and the settings only, not on the number
// of threads: every chain owns its random stream, and the exchanges draw
// from a stream of their own between segments.
posterior_result sample_posterior(const earth_prior& prior, const misfit_fn& misfit,
                                  int used_readings, const sampler_settings& settings);

// The layer model (single precision) of an earth.
layer_model layer_model_of(const earth_state& e);

// An earth of the prior to start from when none can be drawn: the fewest
// layers, the held interfaces, free ones evenly in log depth, resistivities
// the geometric mean of the bounds (held ones as held). Each chain starts
// from an earth drawn from the prior with its own stream.
earth_state prior_start(const earth_prior& prior);
