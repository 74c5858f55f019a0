// SPDX-License-Identifier: Apache-2.0
// One least-squares solve over a parameter map with Ceres: the problem (one
// residual block of all n readings' residuals, so that they are computed and
// summed in one order whatever the threads), the solver options, and the
// covariance at the solution. Used by the fit and by every profile refit.
#pragma once

#include <atomic>
#include <vector>

#include "fit_parameters.h"
#include "fit_progress.h"
#include "types.h"

struct solve_setup {
    const settings* set = nullptr;
    const sounding* snd = nullptr;
    const parameter_map* map = nullptr;
    std::vector<bool> extra_held;  // solver values held on top of map.held (profiles)
    int max_iterations = 100;
    double function_tolerance = 1e-8;  // relative change of the cost that ends the solve
    double stop_below = 0;  // > 0: end as soon as the misfit is at most this (percent)
    // > 0: end as soon as the misfit plainly cannot come down to this
    // (percent): give_up_safety times its mean decrease over the last
    // iterations, kept up for every iteration left, would not reach it; not
    // before iteration give_up_after.
    double give_up_above = 0;
    double give_up_safety = 1;
    int give_up_after = 3;
    int threads = 1;
    const fit_progress_fn* progress = nullptr;  // may be null
    const std::atomic<bool>* cancel = nullptr;
};

struct solve_outcome {
    double rms = 0;        // percent, at the values returned
    double start_rms = 0;
    int iterations = 0;
    bool converged = false;  // a tolerance was met, or the misfit fell below stop_below
    bool gave_up = false;    // ended by give_up_above
    bool at_limit = false;   // ended at the iteration limit
    bool cancelled = false;
    bool usable = true;    // false when the solver failed outright (values unchanged)
    long evaluations = 0;  // whole-sounding evaluations
};

// Moves values (solver values of setup.map) to the least-squares solution.
solve_outcome solve_values(const solve_setup& setup, std::vector<double>& values);

// The residual of each reading i = 1..n at values (in the units of the RMS
// method, with the segment factors; masked ones too), in residuals[i];
// false when the values give no usable model.
bool reading_residuals(const settings& set, const sounding& snd, const parameter_map& map,
                       const std::vector<double>& values, std::vector<double>& residuals);

// The misfit in percent at values over the readings used: the RMS, or with
// weighted the RMS of the weighted residuals (what the fit minimises);
// negative when the values give no usable model.
double rms_at(const settings& set, const sounding& snd, const parameter_map& map,
              const std::vector<double>& values, bool weighted = true);

// The covariance of the solver values at values for residuals of unit
// variance, values.size() squared, row by row (0 for held values). False
// when it cannot be computed (a rank-deficient Jacobian).
bool value_covariance(const solve_setup& setup, std::vector<double>& values,
                      std::vector<double>& cov);

// Threads for asked (0: the worker pool's default, default_pool_threads()).
int solve_threads(int asked);
