// SPDX-License-Identifier: Apache-2.0
// The apparent chargeability of a layered earth whose layers have
// chargeabilities m[1..NL], by Seigel's relation: a chargeable layer acts,
// at the end of the current pulse, as a layer of resistivity rho / (1 - m),
// so that
//
//     ma = 1 - rho_a(rho) / rho_a(rho / (1 - m))
//
// with rho_a the apparent resistivity of the reading's array by the suite's
// forward model (arrays.h). A homogeneous earth of chargeability m gives
// ma = m for every array. Chargeabilities here are fractions (0 <= m < 1);
// the pass over a sounding converts from and to the readings' unit.
#pragma once

#include <array>

#include "resistivity_transform.h"
#include "types.h"

// Chargeabilities as fractions, m[1..nlayer].
using layer_chargeabilities = std::array<float, max_layers + 1>;

// The earth at the end of the pulse: rho[i] / (1 - m[i]), the thicknesses
// as they are. Precondition: 0 <= m[i] < 1.
forward_model polarised_model(const forward_model& fm, const layer_chargeabilities& m);

// Seigel's relation for measurement x of array_type, as a fraction; the two
// apparent resistivities in single precision, their ratio taken in double.
float apparent_chargeability(const forward_model& fm, const layer_chargeabilities& m,
                             array_kind array_type, const measurement& x);

// The layer chargeabilities of model as fractions (model.m / the full scale
// of model.m_unit). Precondition: model.has_m.
layer_chargeabilities chargeability_fractions(const layer_model& model);

// The report's pass for the chargeabilities: every reading of s with an
// apparent chargeability gets ma_calculated, in its own unit, from the
// layers of model (each reading computed with its own geometry, as
// report_pass does). Readings without one, and every reading when the model
// has no chargeabilities, are left as they are.
void chargeability_pass(const layer_model& model, array_kind array_type, sounding& s,
                        int threads = 0);

// Whether some reading of s has an apparent chargeability.
bool has_chargeability(const sounding& s);
