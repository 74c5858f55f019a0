// SPDX-License-Identifier: Apache-2.0
#include "exponential.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "exponential_scalar.h"
#include "vector_paths.h"

// Picks between scalar and vector code at run time; the processor tests run once, on first use,
// and are kept in function statics.
float exp_float(float x)
{
    return exp_scalar::exp_float_inline(x);
}

bool vector_paths_available()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return available;
}

bool wide_paths_available()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return vector_paths_available() && __builtin_cpu_supports("avx512f");
    }();
    return available;
}

void exp_float8(const float* x, float* y)
{
    if (vector_paths_available()) {
        exp_float8_avx2(x, y);
        return;
    }
    // Each lane is read before it is written, so x and y may be one array.
    for (int p = 0; p < 8; ++p)
        y[p] = exp_float(x[p]);
}

void exp_float16(const float* x, float* y)
{
    // There is no processor test or scalar fallback here, unlike exp_float8.
    exp_float16_avx512(x, y);
}
