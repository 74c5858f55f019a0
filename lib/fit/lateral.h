// SPDX-License-Identifier: Apache-2.0
// The laterally constrained fit of a profile: the layer models of all its
// stations refined together as one sparse least-squares problem. Each
// station's readings pull its own model towards its data; between
// neighbouring stations, the natural logs of every resistivity and every
// interface depth are tied, each tie a residual (log a - log b) / s with
// s = log(1 + F) sqrt(distance / typical distance), F the relative standard
// deviation of the tie and the typical distance the median one between
// neighbours, so that stations twice as far apart may differ by sqrt(2)
// times as much. The readings are weighted by their noise, so that the ties
// and the data are measured in one unit.
#pragma once

#include <atomic>
#include <vector>

#include "fit_engine.h"

struct lateral_station {
    fit_request request;  // settings, sounding, start model (usually its own fit), held values
    double position = 0;  // along the line (m), increasing from station to station
    // The standard deviation of one residual of this station's readings in
    // the units of its RMS method (log10 of the ratio, or the relative
    // difference); a reading's own error, when known, is used instead.
    double noise = 0.01;
};

struct lateral_options {
    double tie = 0.3;          // F, the relative standard deviation of a tie (> 0)
    int max_iterations = 100;
    int threads = 0;           // 0: the worker pool's default
    const std::atomic<bool>* cancel = nullptr;
};

struct lateral_result {
    std::vector<layer_model> models;  // per station, held values exactly as in its start
    std::vector<double> rms;          // per station, percent, of its readings alone
    int iterations = 0;
    bool converged = false;
    bool usable = true;  // false when the solver failed outright (the starts are returned)
    double seconds = 0;
};

// Why the stations cannot be fitted together ("" when they can): fewer than
// two, a station that fit_problem refuses, layer counts that differ,
// positions that do not increase, a tie that is not above 0.
std::string lateral_problem(const std::vector<lateral_station>& stations, const lateral_options& o);

// Fits the stations together. Precondition: lateral_problem(...) is "".
lateral_result fit_lateral(const std::vector<lateral_station>& stations, const lateral_options& o);

// The residual noise of a station fitted alone to rms percent (its RMS
// method's units), never below floor percent: what lateral_station.noise
// takes when the readings carry no errors of their own.
double noise_of_rms(double rms, double floor = 1.0);
