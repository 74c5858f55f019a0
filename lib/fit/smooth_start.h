// SPDX-License-Identifier: Apache-2.0
// Layered start models read off a smooth model: the interfaces where the
// smooth model changes most, each layer the mean log10 resistivity of the
// thin layers between them.
#pragma once

#include <vector>

#include "types.h"

// The nl-layer starts (3 to 10 layers) of the smooth model of thin layers
// with tops top[k] and log10 resistivities log_rho[k], one or two as they
// differ: first the interfaces by the runs of the model (a run: neighbouring
// steps of one sign), each next interface to the run whose change of log10
// resistivity per interface it leaves largest, placed where the run's change
// reaches its share (one interface: the middle of the transition); then the
// interfaces at the largest steps, local largest ones first. None when the
// smooth model has fewer than nl + 1 thin layers.
std::vector<layer_model> smooth_starts(const std::vector<double>& top,
                                       const std::vector<double>& log_rho, int nl);
