// SPDX-License-Identifier: Apache-2.0
// The likelihood of a layered earth for the posterior sampler: the readings
// of a sounding that are used (masked ones left out), each with the
// standard deviation of its residual in the units of the settings' RMS
// method (log10 or relative), computed by the single-precision forward
// model.
#pragma once

#include <string>
#include <vector>

#include "fit_parameters.h"
#include "posterior.h"
#include "types.h"

struct sounding_likelihood {
    array_kind array_type{};
    int rms_method = 1;
    std::vector<measurement> readings;  // the readings used
    std::vector<double> inverse_sd;     // 1 / the standard deviation of each residual
    bool from_errors = false;           // the readings' own errors (else each the floor)
    double error_floor = 0;             // the least relative error, or the one of every reading
};

// The readings of snd as the layered fit weights them (add_readings: the
// readings' errors, those without one taking the median of those given,
// each at least weights.floor); when no reading has an error or weights.use
// is false, every reading has the error weights.floor (the default floor
// when that is 0). "" or why not (every reading masked).
std::string make_sounding_likelihood(const settings& set, const sounding& snd,
                                     const reading_weights& weights, sounding_likelihood& out);

// The sum over the readings used of (residual / its standard deviation)^2
// for the earth e; infinite when a calculated value cannot be used.
double sounding_misfit(const sounding_likelihood& l, const earth_state& e);

// The calculated values of e at the readings used.
std::vector<double> sounding_values(const sounding_likelihood& l, const earth_state& e);
