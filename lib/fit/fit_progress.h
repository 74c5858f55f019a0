// SPDX-License-Identifier: Apache-2.0
// What a fit tells its caller after each iteration, and how the caller
// answers (go on or cancel). Shared by the engine and the solves it runs.
#pragma once

#include <functional>

// One iteration of a fit, for a progress line.
struct fit_progress {
    int iteration = 0;  // 0 is the start model
    double rms = 0;     // RMS misfit in percent after the iteration
    double step = 0;    // length of the step taken, in log units
};

// Called after each iteration; returning false cancels the fit, which then
// ends with the best model found so far.
using fit_progress_fn = std::function<bool(const fit_progress&)>;
