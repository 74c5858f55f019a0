// SPDX-License-Identifier: Apache-2.0
// The smooth models of a profile's stations fitted together: every station
// on the same thin layers (log-spaced from a third of the shortest spacing
// of the profile to three times its longest, or as given), its readings and
// its roughness as in the smooth fit of one sounding, and between
// neighbouring stations a tie of each thin layer's log10 resistivity, a
// residual (log10 a - log10 b) / s with s = log10(1 + F) sqrt(distance /
// typical distance), as the layered lateral fit ties its layers. One weight
// of the roughness for the whole profile, by the discrepancy principle over
// all its readings (chi-square per reading 1); the index of each station
// from the two fits of the profile towards references a decade apart.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "smooth_fit.h"

struct smooth_station {
    smooth_request request;  // settings, sounding, bounds, held resistivities; depths are set here
    double position = 0;     // along the line (m), increasing
};

struct smooth_profile_options {
    double tie = 0.3;   // F, the relative standard deviation of a tie (> 0)
    int layers = 0;     // thin layers (0: from the spacings)
    double depth = 0;   // the deepest interface (0: three times the longest spacing)
    bool index = true;
    int threads = 0;    // 0: the worker pool's default
    const std::atomic<bool>* cancel = nullptr;
};

struct smooth_profile_result {
    std::vector<smooth_result> stations;
    double weight = 0;
    bool target_reached = false;
    double chi_square = 0;  // per reading over the profile
    int solves = 0;
    double seconds = 0;
    bool cancelled = false;
};

// The thin layers' interfaces of the profile: as smooth_depths gives them
// for the spacings of all its stations together.
std::string smooth_profile_depths(const std::vector<smooth_station>& stations,
                                  const smooth_profile_options& o, std::vector<double>& depths);

// Why the stations cannot be fitted together ("" when they can): fewer than
// two, positions that do not increase, a tie not above 0, held depths, a
// station that smooth_problem refuses on the profile's thin layers.
std::string smooth_profile_problem(const std::vector<smooth_station>& stations,
                                   const smooth_profile_options& o);

// Fits the stations together. Precondition: smooth_profile_problem(...) is "".
smooth_profile_result smooth_profile_fit(const std::vector<smooth_station>& stations,
                                         const smooth_profile_options& o);
