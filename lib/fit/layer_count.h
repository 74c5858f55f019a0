// SPDX-License-Identifier: Apache-2.0
// The number of layers: a sounding fitted with each layer count of a range,
// each with the global start and from its neighbours' best models (each
// interface of the count above taken out, each layer of the count below cut
// in two, so the misfit never rises with the count), and the count a
// penalising statistic prefers. The statistic is the corrected Akaike
// information criterion on the residuals of the misfit (log10 or relative,
// weighted when the readings carry errors): AICc = N ln(RSS / N) + 2k +
// 2k(k + 1) / (N - k - 1) for N readings used, RSS the sum of the squared
// residuals and k the free parameters. Soundings have few readings (16 to
// 30), where the penalty ln N per parameter of the Bayesian criterion is
// weak and takes the noise for a layer; the correction of the AICc grows as
// k nears N. Counts within near_tie of the least are near ties, which the
// data hardly tell apart: of them the fewest layers are recommended and the
// others named beside. A count whose model has a parameter at a bound of
// the box stays a candidate: a thin layer in equivalence sits on a bound
// without the count being wrong.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "global_fit.h"

struct layer_count_row {
    int nl = 0;
    global_fit_result fit;
    int free_parameters = 0;  // k
    double bic = 0;           // the Bayesian information criterion, for comparison
    double aicc = 0;          // the corrected Akaike criterion
    double statistic = 0;     // the one the recommendation is made by (the AICc)
    bool at_bound = false;    // some parameter of the best model is at a bound
    std::vector<std::string> bound_names;  // those parameters (r1, d2, ...)
};

// Counts whose statistic is within this of the least are near ties: a
// difference under 2 in an information criterion is no more than a bare
// mention.
constexpr double near_tie = 2.0;

struct layer_count_result {
    const char* statistic = "AICc";      // the statistic the recommendation is made by
    std::vector<layer_count_row> rows;  // low .. high
    int recommended = 0;                // the recommended layer count
    int least_count = 0;                // the count of the least statistic
    double least = 0;                   // that statistic
    std::vector<int> near_ties;         // the other counts within near_tie of the least
    bool cancelled = false;             // stopped before every count was fitted
};

// The BIC of a fit with free_parameters over used readings.
double information_criterion(const fit_result& fit, int free_parameters);

// The corrected Akaike criterion: N ln(RSS / N) + 2k + 2k(k+1)/(N-k-1).
double corrected_aic(const fit_result& fit, int free_parameters);

// Fits request's sounding with low..high layers (min_layers <= low <= high
// <= max_layers). start_of(nl) gives the first start of each count (empty:
// data_start); request.held must hold nothing (a held value belongs to one
// layer count) and request.set.nlayer and request.start are replaced for
// each count. Precondition: fit_problem of each count's request is "".
layer_count_result choose_layer_count(const fit_request& request, int low, int high,
                                      const std::function<layer_model(int nl)>& start_of = {},
                                      const global_options& o = {});
