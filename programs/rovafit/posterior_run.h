// SPDX-License-Identifier: Apache-2.0
// rovafit --posterior: the posterior of the request's sounding sampled, the
// report of the earth of highest posterior at the most probable count, the
// posterior table, the kept earths and the console summary.
#pragma once

#include <atomic>
#include <ostream>

#include "fit_engine.h"
#include "options.h"

// Samples and writes. Progress and the summary go to console, messages
// ("rovafit: ...") to err. A stop (stop becoming true) ends the sampling
// with what was sampled, which is written, and the status is 1. Returns the
// exit status.
int posterior_run(const fit_options& o, const fit_request& request, std::ostream& console,
                  std::ostream& err, const std::atomic<bool>* stop);
