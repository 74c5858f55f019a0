// SPDX-License-Identifier: Apache-2.0
// The number of layers: a sounding fitted with each layer count of a range,
// each with the global start, and the count a penalising statistic prefers.
// The statistic is the Bayesian information criterion on the residuals of
// the misfit (log10 or relative, weighted when the readings carry errors):
// BIC = N ln(RSS / N) + k ln N for N readings used, RSS the sum of the
// squared residuals and k the free parameters; the least BIC is
// recommended, which takes a layer more only when it lowers the RSS by more
// than a factor exp(2 ln N / N) (two parameters more). A count whose best
// model has a parameter at a bound of the box is not recommended while some
// count's model stays inside it: the data then ask for a layer that no
// earth within the box has, which is the noise being fitted.
#pragma once

#include <functional>
#include <vector>

#include "global_fit.h"

struct layer_count_row {
    int nl = 0;
    global_fit_result fit;
    int free_parameters = 0;  // k
    double bic = 0;
    bool at_bound = false;    // some parameter of the best model is at a bound
};

struct layer_count_result {
    std::vector<layer_count_row> rows;  // low .. high
    int recommended = 0;                // the recommended layer count
};

// The BIC of a fit with free_parameters over used readings.
double information_criterion(const fit_result& fit, int free_parameters);

// Fits request's sounding with low..high layers (min_layers <= low <= high
// <= max_layers). start_of(nl) gives the first start of each count (empty:
// data_start); request.held must hold nothing (a held value belongs to one
// layer count) and request.set.nlayer and request.start are replaced for
// each count. Precondition: fit_problem of each count's request is "".
layer_count_result choose_layer_count(const fit_request& request, int low, int high,
                                      const std::function<layer_model(int nl)>& start_of = {},
                                      const global_options& o = {});
