// SPDX-License-Identifier: Apache-2.0
// A layered start model read off a smooth model: the interfaces where the
// smooth model changes most, each layer the mean log10 resistivity of the
// thin layers between them.
#pragma once

#include <vector>

#include "types.h"

// The nl-layer model (3 to 10) of the smooth model of thin layers with tops
// top[k] and log10 resistivities log_rho[k]: the nl - 1 interfaces of the
// thin layers with the largest steps of log10 resistivity, each a local
// largest (a step larger than both its neighbours) before any other, so that
// one smeared step gives one interface; the ties by depth from the top.
layer_model smooth_start(const std::vector<double>& top, const std::vector<double>& log_rho, int nl);
