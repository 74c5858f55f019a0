// SPDX-License-Identifier: Apache-2.0
// The posterior of a fit request's sounding: the prior from the fit's
// bounds and held values, the likelihood from its readings, and the
// sampler run over them.
#pragma once

#include <string>

#include "fit_engine.h"
#include "posterior.h"
#include "posterior_likelihood.h"

struct posterior_choice {
    int fewest = min_layers, most = max_layers;  // layer counts
    double min_thickness = -1;   // m; below 0: the least depth bound
    bool sample_noise = false;
};

// The prior of request (its bounds, or the form's ranges where they give
// none; its held depths as interfaces of every earth; held resistivities
// with one count) and the likelihood of its readings, weighted as
// request.weights asks. "" or why not: held
// thicknesses, shifted segments, a held value the prior cannot keep.
std::string posterior_setup(const fit_request& request, const posterior_choice& choice,
                            earth_prior& prior, sounding_likelihood& likelihood);

// Samples the posterior of request. Precondition: posterior_setup gave "".
posterior_result sample_sounding_posterior(const earth_prior& prior,
                                           const sounding_likelihood& likelihood,
                                           const sampler_settings& settings);
