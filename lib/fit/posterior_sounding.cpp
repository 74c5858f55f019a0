// SPDX-License-Identifier: Apache-2.0
#include "posterior_sounding.h"

#include <cstddef>

std::string posterior_setup(const fit_request& request, const posterior_choice& choice,
                            earth_prior& prior, sounding_likelihood& likelihood)
{
    if (request.shift_segments) return "--segments shift does not go with the posterior";
    const settings box = bounded_settings(request.set, request.bounds);
    prior = {};
    prior.fewest = choice.fewest;
    prior.most = choice.most;
    prior.rho_low = box.ymin;
    prior.rho_high = box.ymax;
    prior.depth_low = box.xmin;
    prior.depth_high = box.xmax;
    prior.min_thickness = choice.min_thickness >= 0 ? choice.min_thickness : box.xmin;
    prior.sample_noise = choice.sample_noise;
    const layer_model& start = request.start;
    for (int k = 1; k <= start.nl - 1; ++k) {
        const std::size_t j = static_cast<std::size_t>(k);
        if (request.held.t[j])
            return "a held thickness (t" + std::to_string(k) +
                   ") does not go with the posterior; hold the depths instead";
        if (request.held.d[j]) prior.held_depths.push_back(start.d[j]);
    }
    for (int i = 1; i <= start.nl; ++i)
        if (request.held.r[static_cast<std::size_t>(i)]) {
            if (choice.fewest != choice.most || choice.fewest != start.nl)
                return "a held resistivity (r" + std::to_string(i) +
                       ") belongs to one layer count; give --layers " + std::to_string(start.nl);
            prior.held_rho[static_cast<std::size_t>(i)] = start.r[static_cast<std::size_t>(i)];
        }
    if (std::string problem = prior_problem(prior); !problem.empty()) return problem;
    return make_sounding_likelihood(request.set, request.snd, request.weights, likelihood);
}

posterior_result sample_sounding_posterior(const earth_prior& prior,
                                           const sounding_likelihood& likelihood,
                                           const sampler_settings& settings)
{
    return sample_posterior(
        prior, [&likelihood](const earth_state& e) { return sounding_misfit(likelihood, e); },
        static_cast<int>(likelihood.readings.size()), settings);
}
