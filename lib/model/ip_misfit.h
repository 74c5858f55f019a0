// SPDX-License-Identifier: Apache-2.0
// The misfit of the apparent chargeabilities: the RMS of observed minus
// calculated in the readings' unit, over the readings in use that have one,
// and, when some of them have an error, the weighted misfit (the mean of the
// squared residuals over their variances, readings without an error taking
// the median of the errors given).
#pragma once

#include <string>

#include "types.h"

struct ip_misfit {
    int used = 0;            // readings with a chargeability, not masked
    double rms = 0;          // in unit
    bool weighted = false;   // some reading has an error
    double chi_square = 0;   // when weighted: per reading
    ip_unit unit = ip_unit::mv_per_v;
};

// The misfit of s's ma against ma_calculated.
ip_misfit chargeability_misfit(const sounding& s);

// The standard deviation each reading of s with a chargeability is weighted
// by: its own error, else the median of the errors given; 0 for all when
// none is given. sd[1..n].
void chargeability_errors(const sounding& s, double* sd);

// "IP RMS 0.42 mV/V, weighted misfit 1.05 (chi-square per reading)" or
// "IP RMS 0.42 mV/V (unweighted)".
std::string ip_misfit_words(const ip_misfit& f);
