// SPDX-License-Identifier: Apache-2.0
// The single-precision exponential the forward model is defined with: the
// table-driven algorithm of the GNU C library's expf (32 entries of 2^(i/32),
// reduction by a shift constant, a cubic in double precision) with the range
// reduction and polynomial fused as its FMA build computes them, including its
// results beyond the range of normal floats. The fused steps are computed
// exactly in plain double precision, so the results are the same on every
// x86-64 processor, with or without FMA, whichever variant the C library
// itself picks.
#pragma once

// exp(x) for any float x (NaN gives a quiet NaN, -inf gives 0).
float exp_float(float x);

// y[p] = exp_float(x[p]) for p = 0..7; x and y may be the same array. Eight
// lanes at once where the processor has AVX2 and FMA, the scalar form
// elsewhere.
void exp_float8(const float* x, float* y);

// True when the eight-lane paths (AVX2 and FMA) are used on this processor.
bool vector_paths_available();

// True when the blocked kernel runs in sixteen lanes (AVX-512F) on this
// processor, besides the eight-lane paths.
bool wide_paths_available();

// y[p] = exp_float(x[p]) for p = 0..15 in sixteen lanes, as the sixteen-lane
// kernel computes it. Only where wide_paths_available().
void exp_float16(const float* x, float* y);

// The largest-magnitude negative float whose exponential is exactly 1.0f:
// exp_float(x) == 1.0f for every x in [exp_one_bound, 0], and below 1 for
// every x below it (the function is monotone there).
constexpr float exp_one_bound = -0x1p-25f;

// The largest float whose exponential is at most 2^-25: exp_float(x) <= 2^-25
// exactly for x <= exp_cut_bound (about log(2^-25)).
constexpr float exp_cut_bound = -0x1.154246p+4f;
