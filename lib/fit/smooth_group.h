// SPDX-License-Identifier: Apache-2.0
// The smooth fit of a group of stations with one weight: one station alone
// (the smooth fit of a sounding) or a profile's stations with their thin
// layers tied at the same depths between neighbours (one sparse problem).
// The weight is chosen by the discrepancy principle over all the group's
// readings; the depth-of-investigation index from the two fits towards the
// references, each station towards its own; rougher models on request.
#pragma once

#include <atomic>
#include <vector>

#include "smooth_model.h"
#include "smooth_terms.h"

struct smooth_group {
    std::vector<smooth_setup> setups;  // the stations, made by make_smooth_setup
    std::vector<double> tie_sd;        // per neighbouring pair (size - 1), log10 units; empty: no ties
    int threads = 1;                   // Ceres' threads (the readings of one station run on one)
    bool index = true;
    int rougher = 0;
    const std::atomic<bool>* cancel = nullptr;
};

struct smooth_group_result {
    std::vector<smooth_result> stations;
    double weight = 0;
    bool target_reached = false;
    double chi_square = 0;  // per reading over the group
    int solves = 0;
    long evaluations = 0;
    bool cancelled = false;
};

smooth_group_result fit_smooth_group(const smooth_group& g);
