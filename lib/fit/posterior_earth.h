// SPDX-License-Identifier: Apache-2.0
// The earths of the posterior sampler and their prior (see posterior.h).
#pragma once

#include <array>
#include <vector>

#include "types.h"

// One earth of the chains: nl layers, interface depths depth[1..nl-1]
// (increasing), natural logs of the resistivities log_rho[1..nl], which
// interfaces are held (in every earth) and the natural log of the factor on
// the readings' errors (0 unless sampled).
struct earth_state {
    int nl = 0;
    std::array<double, max_layers + 1> log_rho{};
    std::array<double, max_layers + 1> depth{};
    std::array<bool, max_layers + 1> held{};
    double log_noise = 0;
};

struct earth_prior {
    int fewest = 2, most = max_layers;  // layer counts, the half-space included
    double rho_low = 1, rho_high = 1e4;       // ohm-m
    double depth_low = 1, depth_high = 1e3;   // m
    double min_thickness = 0;                 // m
    std::vector<double> held_depths;          // interfaces in every earth (increasing)
    // With one count only: a held resistivity per layer (0: free), 1..most.
    std::array<double, max_layers + 1> held_rho{};
    bool sample_noise = false;
    double noise_low = 0.2, noise_high = 5;
};
