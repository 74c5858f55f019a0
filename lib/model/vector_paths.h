// SPDX-License-Identifier: Apache-2.0
// The eight-lane forms, built for AVX2 and FMA and called only when
// vector_paths_available() (exponential.h) says the processor has them.
#pragma once

struct kernel_model;

// y[p] = exp_float(x[p]), p = 0..7.
void exp_float8_avx2(const float* x, float* y);

// transform_kernel_block for a prepared model (resistivity_transform.h).
bool transform_kernel_block_avx2(const kernel_model& km, const float* lambda, float* value,
                                 int count);

// The same in sixteen lanes, built for AVX-512F and called only where
// wide_paths_available() (exponential.h) says the processor has it.
void exp_float16_avx512(const float* x, float* y);
bool transform_kernel_block_avx512(const kernel_model& km, const float* lambda, float* value,
                                   int count);
