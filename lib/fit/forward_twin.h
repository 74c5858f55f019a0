// SPDX-License-Identifier: Apache-2.0
// The forward model in double precision, with its exact derivatives: the
// same filter (the 283 weights as held, the same abscissas, the same visiting
// order and sweeps) and the same formulas as the single-precision model, for
// the fit, whose derivatives must be smooth. A sweep ends where the
// single-precision kernel would have become exactly 0 (|kernel| below 2^-25),
// so both visit the same points up to that rounding.
//
// The derivatives come from the recurrence itself (a reverse pass over the
// layers per filter point), not from differences: every array's value is a
// linear combination of pole-pole values, each a weighted sum of the
// resistivity transform at the filter points.
#pragma once

#include <array>

#include "types.h"

// The most layers the twin takes: the smooth models' many thin layers, more
// than the report's layer models hold.
constexpr int max_twin_layers = 64;

// The layered earth in double precision, 1-based as the formulas number it.
struct twin_model {
    int nlayer = 0;                                 // 2 to max_twin_layers
    std::array<double, max_twin_layers + 1> rho{};  // rho[1..nlayer], ohm-m, > 0
    std::array<double, max_twin_layers + 1> thk{};  // thk[1..nlayer-1], m, > 0
};

// Derivatives of one value with respect to rho[1..nlayer] and thk[1..nlayer-1].
struct twin_gradient {
    std::array<double, max_twin_layers + 1> rho{};
    std::array<double, max_twin_layers + 1> thk{};
};

// The twin of a layer model: thk[1] = d[1], thk[i] = d[i] - d[i-1], widened
// to double before the difference.
twin_model make_twin_model(const layer_model& model);

// Pole-pole apparent resistivity at distance r (m, > 0). grad, when given,
// receives its derivatives.
double twin_pole_pole(const twin_model& tm, double r, twin_gradient* grad = nullptr);

// The calculated value of measurement m for array type 1 to 4, by the
// formulas of the single-precision model (type 2 in absolute value), and its
// derivatives when grad is given.
double twin_rho(const twin_model& tm, array_kind array_type, const measurement& m,
                twin_gradient* grad = nullptr);

// The widest lanes the filter points may be computed in: 8 (AVX-512F), 4
// (AVX2 and FMA) or 1 (one point at a time, the portable code), for tests and
// benchmarks of each path; by default the widest the processor has. Returns
// the widest the processor has.
int twin_lanes(int widest);
