// SPDX-License-Identifier: Apache-2.0
#include "station_posterior.h"

#include <filesystem>
#include <stdexcept>

#include "file_save.h"
#include "global_fit.h"
#include "misfit.h"
#include "posterior_sounding.h"
#include "posterior_text.h"

std::string posterior_table_name(const std::string& report)
{
    std::filesystem::path p(report);
    p.replace_extension(".posterior.tsv");
    return p.string();
}

fit_result sample_station(const profile_options& o, const fit_request& request,
                          const std::string& report)
{
    posterior_choice choice;
    if (o.layers_low > 0 && o.layers_high > o.layers_low) {
        choice.fewest = o.layers_low;
        choice.most = o.layers_high;
    }
    // the prior within the physical bounds of the station's readings, as
    // rovafit's by default
    fit_request bounded = request;
    bounded.bounds = physical_bounds(request.set, request.snd, request.start, request.held);
    earth_prior prior;
    sounding_likelihood likelihood;
    if (const std::string problem = posterior_setup(bounded, choice, prior, likelihood); !problem.empty())
        throw std::runtime_error(problem);
    sampler_settings s;
    s.total = o.posterior_samples;
    s.seed = o.seed;
    s.threads = 1;
    s.cancel = request.cancel;
    const posterior_result r = sample_sounding_posterior(prior, likelihood, s);
    fit_result f;
    if (r.stopped) {  // a station a stop cut short is not sampled, like a fit cut short
        f.cancelled = true;
        return f;
    }
    const std::string table = posterior_table_name(report);
    std::string problem;
    if (!output_save(posterior_table_text(r), table, "the posterior table", problem))
        throw std::runtime_error("the posterior table " + table + " was not written (" + problem + ")");
    f.model = layer_model_of(r.best.earth);
    f.used = static_cast<int>(likelihood.readings.size());
    f.chi_square = r.best.misfit;
    f.weighted = true;
    f.evaluations = r.evaluations;
    f.seconds = r.seconds;
    return f;
}
