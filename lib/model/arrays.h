// SPDX-License-Identifier: Apache-2.0
// Apparent resistivity of the layered earth fm for each electrode
// array, and the rule by which the SOLVE pass takes a repeated measurement's
// value from its predecessor. Distances and positions in metres, results in
// ohm-m, all single precision. Nothing is checked here: the sounding reader
// refuses geometry the formulas cannot use, and fm must be meaningful
// (make_forward_model). Preconditions are asserted in debug builds.
#pragma once

#include "resistivity_transform.h"
#include "types.h"

// Pole-pole array with electrode distance r: (r * H + 1) * rho[1], H being the
// order-0 Hankel transform of transform_kernel at r. Precondition: r > 0.
float pole_pole_rho(const forward_model& fm, float r);

// Dipole-dipole: current dipole at -s, -t, potential dipole at +t, +s.
// Precondition: s > 0, t > 0, s != t. The result is taken in absolute value.
float dipole_dipole_rho(const forward_model& fm, float s, float t);

// The symmetric array (Wenner, Schlumberger), which the form file calls
// "General": current poles at -s and +s, potential poles at -t and +t; the
// free four-pole layout is four_pole_rho. Precondition: s > t > 0.
float general_rho(const forward_model& fm, float s, float t);

// Free four-pole layout, positions on one line. Precondition: no current pole
// on a potential pole, and a geometric factor
// 1/|C+ - P+| - 1/|C- - P+| - 1/|C+ - P-| + 1/|C- - P-| that is not 0.
float four_pole_rho(const forward_model& fm, float c_plus, float c_minus, float p_plus,
                    float p_minus);

// The calculated value of measurement m for its array: pole-pole with
// m.spacing, dipole-dipole or symmetric with m.spacing and m.inner, four-pole
// with m.c_plus, m.c_minus, m.p_plus, m.p_minus. Used by the report, which
// computes every measurement. Precondition: known_array(array_type).
float calculated_rho(const forward_model& fm, array_kind array_type, const measurement& m);

// The same five with the model prepared once (prepare_kernel_model), for
// passes that compute many measurements of one model; bit for bit the same.
float pole_pole_rho(const kernel_model& km, float r);
float dipole_dipole_rho(const kernel_model& km, float s, float t);
float general_rho(const kernel_model& km, float s, float t);
float four_pole_rho(const kernel_model& km, float c_plus, float c_minus, float p_plus,
                    float p_minus);
float calculated_rho(const kernel_model& km, array_kind array_type, const measurement& m);

// True when measurement b repeats the geometry of a for the reuse rule below:
// for pole-pole, dipole-dipole and symmetric an equal spacing, for four-pole
// all four positions equal.
bool same_geometry(array_kind array_type, const measurement& a, const measurement& b);

struct curve_point {
    float value;  // the calculated value of the measurement
    bool reused;  // true when taken over from the previous measurement
};

// The SOLVE pass for measurement i > 1, given measurement i-1 (prev), its
// calculated value prev_value and measurement i (cur): the previous value is
// taken over when the geometry repeats exactly, that is an equal spacing
// (the inner distance is not compared), for four-pole all four positions
// equal; otherwise calculated_rho(array_type, cur). Measurement 1
// has no predecessor: compute it with calculated_rho.
curve_point curve_point_rho(const forward_model& fm, array_kind array_type, const measurement& prev,
                            const measurement& cur, float prev_value);
