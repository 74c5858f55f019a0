// SPDX-License-Identifier: Apache-2.0
// The model's values for a whole sounding, its measurements spread over the
// worker pool. Each measurement is computed exactly as on its own, so the
// values are bit for bit those of the one-by-one pass, whatever the number of
// threads; the misfit is summed afterwards, in order, by the caller.
#pragma once

#include <array>

#include "resistivity_transform.h"
#include "types.h"

// Which measurements of a SOLVE pass took their value over from the one
// before (reused[i], i = 1..n).
using reuse_flags = std::array<bool, max_measurements + 1>;

// The SOLVE pass: s.m[i].calculated for i = 1..s.n by the reuse rule of
// curve_point_rho (a measurement that repeats the geometry of the one before
// takes its value; measurement 1 is always computed), reused[i] saying which.
// threads as for run_on_pool (0: the default, 1: the calling thread alone),
// but no more than one for every 32 measurements to compute (a short
// sounding is computed on the calling thread alone).
void solve_pass(const forward_model& fm, array_kind array_type, sounding& s, reuse_flags& reused,
                int threads = 0);

// The report's pass: every measurement computed with its own geometry,
// s.m[i].calculated = calculated_rho(fm, array_type, s.m[i]), i = 1..s.n.
void report_pass(const forward_model& fm, array_kind array_type, sounding& s, int threads = 0);
