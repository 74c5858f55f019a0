// SPDX-License-Identifier: Apache-2.0
// The layered earth as the forward model reads it, and its resistivity
// transform. Nothing here checks its input: the readers refuse unusable
// models and geometry before any call. Preconditions are asserted in debug
// builds only.
#pragma once

#include <array>

#include "hankel_filter.h"  // kernel_block_max
#include "types.h"

// The layer model with thicknesses instead of depths, 1-based as the formulas
// number the layers. Layer 1 is at the surface, layer nlayer is the bottom
// half-space and has no thickness.
struct forward_model {
    int nlayer = 0;                           // number of layers, 2 to 10
    std::array<float, max_layers + 1> rho{};  // rho[1..nlayer], ohm-m, > 0
    std::array<float, max_layers + 1> thk{};  // thk[1..nlayer-1], m, >= 0
};

// The forward model of a layer model: nlayer = NL; rho[i] = r[i] for
// i = 1..NL; thk[1] = d[1] and thk[i] = d[i] - d[i-1] for i = 2..NL-1, each
// difference in single precision. Entries above those are 0; nothing reads
// them. Precondition: 2 <= model.nl <= 10.
forward_model make_forward_model(const layer_model& model);

// T1(lambda)/rho[1]: the resistivity transform at the surface divided by the
// top resistivity, by the recurrence from the bottom interface up, every
// factor held in single precision. One exp_float per interface. From a step
// where 1 + u rounds to zero on, exact_from_layer takes over.
// Precondition: lambda > 0 and fm meaningful (2 <= nlayer <= 10,
// rho[i] > 0, thk[i] >= 0).
float resistivity_transform(const forward_model& fm, float lambda);

// resistivity_transform(lambda) - 1: exactly 0 for a homogeneous earth and
// tending to 0 as lambda grows. Same preconditions.
float transform_kernel(const forward_model& fm, float lambda);

// value[p] = transform_kernel(lambda[p]) for p = 0..count-1, bit for bit the
// same, with the independent points interleaved so that their chains of
// divisions overlap. Precondition: 1 <= count <= kernel_block_max.
void transform_kernel_block(const forward_model& fm, const float* lambda, float* value,
                            int count);

// A forward model with what the blocked kernel decides once per model rather
// than once per block of points. Every decision only saves work; the values
// stay bit for bit those of transform_kernel.
struct kernel_model {
    forward_model fm;
    // All resistivities equal: every step gives exactly 1, the kernel is 0.
    bool homogeneous = false;
    // max rho / min rho < 2^20: the recurrence stays well away from 1 + u = 0,
    // so a layer whose exponential is at most 2^-25 gives exactly W = 1
    // whatever lies below it, and the layers below need not be computed.
    bool cut_allowed = false;
    // The kernel where every exponential is exactly 1.0f (every layer thin
    // against 1/lambda) does not depend on lambda: ones_value, when
    // ones_valid.
    bool ones_valid = false;
    float ones_value = 0.0f;
    float thk_max = 0.0f;  // the largest thickness, thk[1..nlayer-1]
    // The eight-lane path where the processor has it; false takes
    // transform_kernel_block_portable (the same values).
    bool vector_lanes = false;
    // With vector_lanes, sixteen lanes where the processor has them (the
    // same values again).
    bool wide_lanes = false;
};

// The decisions for fm. Same preconditions as resistivity_transform.
kernel_model prepare_kernel_model(const forward_model& fm);

// transform_kernel_block for a prepared model, for 1 <= count <=
// kernel_wide_max points. True when some point left single precision for
// exact_from_layer.
bool transform_kernel_block(const kernel_model& km, const float* lambda, float* value,
                            int count);

// The same without the eight-lane paths, whatever the processor: the scalar
// exponential and the steps in the straightforward order.
bool transform_kernel_block_portable(const forward_model& fm, const float* lambda, float* value,
                                     int count);

// The recurrence for one point from the step of layer m (1 <= m <= nlayer-1)
// up to the surface, where that step's 1 + u rounds to zero in single
// precision (K = -1 and an exponential of exactly 1.0f: layer m far less
// resistive than t, what it sees beneath, and thin against 1/lambda). The
// single-precision step would divide by zero; the exact form
// W = (rho_m (1 - e) + t (1 + e)) / (rho_m (1 + e) + t (1 - e)), e = exp(x),
// x = -2 lambda thk[m], is taken instead, in double precision, for this
// layer and every one above it (a result that single precision could only
// give as NaN or infinity). Returns W at the surface.
float exact_from_layer(const forward_model& fm, float lambda, int m, float t);

// The kernel by that exact form at every layer, in double precision and
// rounded once: for a transform where some point needed exact_from_layer,
// which single precision could not give as a finite number.
float exact_transform_kernel(const forward_model& fm, float lambda);
float exact_transform_kernel_fn(const void* context, float lambda);  // context: forward_model*

// The blocked kernel as the transforms of arrays.h call it: the prepared
// model, and a flag set when some point needed exact_from_layer.
struct kernel_call {
    const kernel_model* km = nullptr;
    mutable bool exact_used = false;
};
void kernel_call_block_fn(const void* context, const float* lambda, float* value, int count);

// The two kernels in the form the Hankel filter calls them, context being a
// const forward_model*; and the blocked one with a const kernel_model*
// (counts up to kernel_wide_max, for hankel_j0_wide).
float transform_kernel_fn(const void* context, float lambda);
void transform_kernel_block_fn(const void* context, const float* lambda, float* value, int count);
void kernel_model_block_fn(const void* context, const float* lambda, float* value, int count);
