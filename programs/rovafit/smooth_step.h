// SPDX-License-Identifier: Apache-2.0
// rovafit's smooth model: the smooth fit of the request's readings (with its
// masks, bounds, held values and segments), its lines on the console, its
// table, and the layered start read off it.
#pragma once

#include <ostream>
#include <string>

#include "fit_engine.h"
#include "options.h"
#include "smooth_fit.h"
#include "smooth_table_of.h"

// The smooth request of a layered fit's request and the options.
smooth_request smooth_request_of(const fit_request& request, const fit_options& o);


// The console lines of a smooth fit: the model's size and weight, the misfit
// in the suite's words, the depth of investigation.
std::string smooth_console_lines(const smooth_result& s);
