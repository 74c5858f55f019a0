// SPDX-License-Identifier: Apache-2.0
// The smooth fit of a sounding (see smooth_model.h for what it finds and
// how): the check of a request and the fit.
#pragma once

#include <string>

#include "smooth_model.h"

// Why the request cannot be fitted ("" when it can).
std::string smooth_problem(const smooth_request& request);

// The smooth fit. Precondition: smooth_problem(request) is "". The result
// does not depend on the number of threads.
smooth_result smooth_fit(const smooth_request& request);
