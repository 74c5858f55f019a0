// SPDX-License-Identifier: Apache-2.0
// The fit of the layers' chargeabilities to the readings' apparent
// chargeabilities, the resistivity model held as it was fitted: least
// squares (Levenberg-Marquardt within the bounds 0 to just below the unit's
// full scale) of Seigel's relation in the twin (chargeability_twin.h), the
// residuals weighted by the readings' chargeability errors when some are
// given (chargeability_errors), and the range of each free chargeability by
// profiles, as the resistivities' ranges are found: the chargeability held
// away from its fitted value, the others refitted, until the misfit passes
// the threshold (equivalence_threshold) or a bound is reached, the crossing
// narrowed by bisection.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ip_misfit.h"
#include "types.h"

struct chargeability_request {
    array_kind array_type{};
    sounding snd;       // the readings with a chargeability and not masked count
    layer_model model;  // the resistivity model, held; model.m: the start (and the
                        // held values) in unit when model.has_m; without them, or
                        // where a free layer's is negative, the start is the median
                        // of the readings
    ip_unit unit = ip_unit::mv_per_v;
    std::array<bool, max_layers + 1> held{};  // held[i]: m[i] stays as in model
    double equivalence = 5.0;  // percent for the ranges; 0: no ranges
};

// The range of one chargeability (in unit); computed is false for held ones.
struct chargeability_range {
    bool computed = false;
    double low = 0, high = 0;
    bool low_at_bound = false, high_at_bound = false;
};

struct chargeability_result {
    layer_model model;  // the resistivity model with has_m and the fitted m (unit)
    double misfit = 0;  // what the fit minimises: the RMS in unit, or with weights
                        // the square root of the chi-square per reading
    double threshold = 0;              // the misfit that bounds the ranges
    ip_misfit ip;                      // of the single-precision model, as reported
    std::vector<chargeability_range> ranges;  // 1..nl (element 0 unused)
    int iterations = 0;
    bool converged = false;
};

// Why the request cannot be fitted ("" when it can): no reading with a
// chargeability in use, readings in another unit than request.unit, a
// held value outside the bounds.
std::string chargeability_problem(const chargeability_request& request);

// The upper bound of a chargeability in unit: just below its full scale,
// where the relation's resistivity rho / (1 - m) stays finite.
double chargeability_upper(ip_unit unit);

// Fits the request. Precondition: chargeability_problem(request) is "".
chargeability_result fit_chargeability(const chargeability_request& request);

// One side (dir +1 or -1) of the profile of a chargeability fitted at best
// (unit), within 0 and upper: misfit_at(v) is the misfit with the
// chargeability held at v and the rest refitted. Steps of 0.2 % of the full
// scale, doubling, until the misfit passes threshold (the crossing then
// narrowed by bisection to 1.5 % of its distance from best) or the bound is
// reached (at_bound). Returns the end.
double profile_end(double best, double upper, double full, int dir, double threshold,
                   const std::function<double(double)>& misfit_at, bool& at_bound);
