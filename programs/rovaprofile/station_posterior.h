// SPDX-License-Identifier: Apache-2.0
// rovaprofile --posterior: one station's posterior sampled (its chains on
// the calling thread, the stations being spread over the pool), its
// posterior table written beside its report, and the earth of highest
// posterior at the most probable count as the station's fitted model.
#pragma once

#include <string>

#include "fit_engine.h"
#include "options.h"

// The name of a station's posterior table beside its report
// ("B-14.crd": "B-14.posterior.tsv").
std::string posterior_table_name(const std::string& report);

// Samples request's posterior and writes its table beside report; the
// result holds the earth as its model and the readings used. When
// request.cancel stops the sampling, nothing is written and the result is
// cancelled (the station left unfitted, as a fit cut short).
// Throws std::runtime_error with the reason when the station cannot be
// sampled or the table not written.
fit_result sample_station(const profile_options& o, const fit_request& request,
                          const std::string& report);
