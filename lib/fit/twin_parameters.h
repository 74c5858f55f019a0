// SPDX-License-Identifier: Apache-2.0
// The forward twin of a fit's solver values: the double-precision model they
// stand for, and one reading's derivatives carried from the twin's
// resistivities and thicknesses to the solver's logarithmic values. Shared by
// the fit of one sounding and the fit of a profile's stations together.
#pragma once

#include <cstddef>

#include "fit_parameters.h"
#include "forward_twin.h"

// The double-precision model of solver values, or false when its depths do
// not increase by the least thickness.
bool twin_of(const parameter_map& map, const double* values, twin_model& tm);

// Row `row` of the Jacobian of the model's values (columns map.nl onward
// untouched): de, the residual's derivative by the calculated value, times
// g, by the chain rule d/d log r = r d/dr; the thickness t_k above a free
// interface k moves every depth down to the next held one, h, so it
// thickens layer k and thins layer h: d/d log t_k = t_k (d/dthk_k - d/dthk_h).
void log_parameter_jacobians(const parameter_map& map, const twin_model& tm, const twin_gradient& g,
                             double de, double** jacobians, std::size_t row);
