// SPDX-License-Identifier: Apache-2.0
// Apparent chargeability in double precision for the fit, by Seigel's
// relation on the twin (forward_twin.h):
//
//     ma = 1 - rho_a(rho) / rho_a(rho / (1 - m))
//
// with its exact derivatives from the twin's gradients. Its linearisation
// for small chargeabilities is
//
//     ma ~ sum_i S_i m_i,   S_i = (rho_i / rho_a) d rho_a / d rho_i,
//
// the logarithmic sensitivities of the apparent resistivity, which sum to 1
// (rho_a is homogeneous of degree 1 in the resistivities); the two differ
// by a term of second order in m. Chargeabilities here are fractions.
#pragma once

#include <array>

#include "forward_twin.h"
#include "types.h"

using twin_chargeabilities = std::array<double, max_twin_layers + 1>;  // m[1..nlayer]

// Derivatives of one apparent chargeability with respect to the layers'
// chargeabilities, resistivities and thicknesses.
struct chargeability_gradient {
    twin_chargeabilities m{};
    std::array<double, max_twin_layers + 1> rho{};
    std::array<double, max_twin_layers + 1> thk{};
};

// Seigel's relation for measurement x, and its derivatives when grad is
// given. Precondition: 0 <= m[i] < 1.
double twin_chargeability(const twin_model& tm, const twin_chargeabilities& m,
                          array_kind array_type, const measurement& x,
                          chargeability_gradient* grad = nullptr);

// The logarithmic sensitivities S[1..nlayer] of reading x.
twin_chargeabilities chargeability_sensitivities(const twin_model& tm, array_kind array_type,
                                                 const measurement& x);

// The linearised relation: sum of S_i m_i.
double linear_chargeability(const twin_model& tm, const twin_chargeabilities& m,
                            array_kind array_type, const measurement& x);
