// SPDX-License-Identifier: Apache-2.0
// Hankel transform of order 0 by the adaptive 283-point digital linear filter:
//   hankel_j0(kernel, r) = integral over lambda from 0 to infinity of
//                          kernel(lambda) * J0(lambda * r).
// Filter point I (1 to 283) lies at lambda_I = C * e^(0.2 (I - 130)) / r. The
// points 131..149 are always taken; a forward sweep from 150 up and a backward
// sweep from 130 down each end at the first term that is exactly zero (the
// backward one runs to I = 1 when all of 131..149 were zero). Terms are summed
// in single precision in the order of the visit; the abscissa is carried in
// double precision. Nothing is checked: r > 0 is the caller's to ensure
// (asserted in debug builds).
#pragma once

// A kernel of one real: its value at lambda (1/m). context is handed through
// unchanged from the caller of the transform (a layered model, say), so that
// several kernels can be evaluated at once without any shared state.
using kernel_fn = float (*)(const void* context, float lambda);

// The most points a block kernel is asked for in one call.
constexpr int kernel_block_max = 8;

// A kernel that evaluates `count` points at once (1 <= count <=
// kernel_block_max), each exactly as its one-point form would.
using kernel_block_fn = void (*)(const void* context, const float* lambda, float* value,
                                 int count);

// The most points a wide kernel is asked for in one call: eight blocks, so
// that a kernel can overlap the computations of several independent
// registers (see hankel_j0_wide).
constexpr int kernel_wide_max = 8 * kernel_block_max;

// What one transform did, for tests and benchmarks.
struct hankel_stats {
    int evaluations = 0;   // filter points visited, i.e. terms summed
    int computed = 0;      // kernel values computed (more than visited when
                           // points were computed ahead of a stopping test)
    int forward_end = 0;   // last point of the forward sweep
    int backward_end = 0;  // last point of the backward sweep
    bool allzero = false;  // all 19 terms of 131..149 were zero
};

// Weight I of the order-0 table, I = 1 to 283, as held (single precision).
float j0_weight(int i);

// The straightforward order: one kernel value per visited point.
float hankel_j0(kernel_fn kernel, const void* context, float r, hankel_stats* stats = nullptr);

// The same transform with points computed a block ahead; every term and the
// order of the sum are those of the one-point form, so the result is bit for
// bit the same. Kernel values computed past a sweep's end are discarded.
float hankel_j0(kernel_block_fn kernel, const void* context, float r,
                hankel_stats* stats = nullptr);

// The same with the points computed ahead in wide calls of the kernel (which
// must accept counts up to kernel_wide_max): every point of the backward
// sweep first, kernel_wide_max a call (that sweep nearly always runs to
// point 1), then the forward sweep four blocks a call. Bit for bit the same
// result again.
float hankel_j0_wide(kernel_block_fn kernel, const void* context, float r,
                     hankel_stats* stats = nullptr);

// The most transforms hankel_j0_wide computes side by side.
constexpr int hankel_wide_transforms = 4;

// h[i] = hankel_j0_wide(kernel, context, r[i], stats + i) for i = 0..n-1,
// 1 <= n <= hankel_wide_transforms, bit for bit, with the transforms' serial
// chains (the abscissae, the backward sums) run side by side so that they
// overlap. stats, when given, has room for n.
void hankel_j0_wide(kernel_block_fn kernel, const void* context, const float* r, int n,
                    float* h, hankel_stats* stats = nullptr);
