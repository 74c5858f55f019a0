// SPDX-License-Identifier: Apache-2.0
#include "twin_parameters.h"

namespace {

// Converts the solver's interface depths to layer thicknesses, and derivatives by thickness back
// to the solver's values; layers and interfaces count from 1, so slot 0 of the model arrays is not
// used here.
std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

bool twin_of(const parameter_map& map, const double* values, twin_model& tm)
{
    const model_values mv = from_values(map, values);
    if (!depths_usable(map, mv)) return false;
    tm.nlayer = map.nl;
    double above = 0.0;
    for (int i = 1; i <= map.nl; ++i) tm.rho[at(i)] = mv.r[at(i)];
    for (int k = 1; k <= map.nl - 1; ++k) {
        // Depths 2 and 5 become thicknesses 2 and 3.
        tm.thk[at(k)] = mv.d[at(k)] - above;
        above = mv.d[at(k)];
    }
    return true;
}

void log_parameter_jacobians(const parameter_map& map, const twin_model& tm, const twin_gradient& g,
                             double de, double** jacobians, std::size_t row)
{
    const int nl = map.nl;
    for (int l = 1; l <= nl; ++l)
        if (jacobians[l - 1]) jacobians[l - 1][row] = de * g.rho[at(l)] * tm.rho[at(l)];
    for (int k = 1; k <= nl - 1; ++k) {
        const int j = map.value_of[at(k)];
        // An interface without a solver value has a negative index.
        if (j < 0 || !jacobians[j]) continue;
        double d = g.thk[at(k)];
        // Only the nearest held interface below counts; with none, the unbounded last layer
        // absorbs the shift and nothing is subtracted.
        for (int h = k + 1; h <= nl - 1; ++h)
            if (map.depth_held[at(h)]) {
                d -= g.thk[at(h)];
                break;
            }
        jacobians[j][row] = de * d * tm.thk[at(k)];
    }
}
