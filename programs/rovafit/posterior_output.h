// SPDX-License-Identifier: Apache-2.0
// What rovafit writes of a posterior besides its table and samples: the
// console summary and the part of the JSON document under "posterior".
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "posterior.h"
#include "posterior_text.h"

// What the texts say of the run besides the result.
struct posterior_context {
    const earth_prior* prior = nullptr;
    const sampler_settings* settings = nullptr;
    int readings = 0;           // readings used
    bool from_errors = false;   // the readings' own errors (else an assumed one)
    double error_floor = 0;     // percent: the least error, or the one assumed
    double best_rms = 0;        // percent, of the best earth
    int threads = 1;
};

// The console lines: the layer counts as a histogram, the best and the
// mean earth, burn-in and thinning, convergence and acceptance, the time
// and the rate per thread; and what a stop left out.
std::string posterior_summary(const posterior_result& r, const posterior_context& c);

// The "posterior" part of the JSON document.
nlohmann::json posterior_json(const posterior_result& r, const posterior_context& c);

// The JSON document of rovafit --json with --posterior: format, version,
// files and array_type as a fit's document has them, model the report's
// (the earth of highest posterior as the report stores it), and the
// posterior part under "posterior".
nlohmann::json posterior_document(const std::string& data, const std::string& report,
                                  const std::string& form, array_kind array_type,
                                  const layer_model& model, const nlohmann::json& posterior);

// "sampling  42 %  420000 of 1000000 earths  3 s left"
std::string sampling_progress_line(long done, long total, double seconds);
