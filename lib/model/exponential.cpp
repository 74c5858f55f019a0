#include "exponential.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "exponential_data.h"
#include "vector_paths.h"

float exp_float(float x)
{
    using namespace exp_data;
    const std::uint32_t top = (std::bit_cast<std::uint32_t>(x) >> 20) & 0x7ff;
    if (top >= special_top) {
        if (x == -std::numeric_limits<float>::infinity())
            return 0.0f;
        if (top >= 0x7f8)  // NaN or +inf
            return x + x;
        if (x > overflow_above)
            return std::numeric_limits<float>::infinity();
        if (x < zero_below)
            return 0.0f;
        if (x < least_below)
            return least_subnormal;
    }
    // x 32/ln2 = k + r, k an integer, |r| <= 1/2; both products fused.
    const double xd = x;
    double kd = std::fma(inv_ln2_n, xd, shift);
    const std::uint64_t ki = std::bit_cast<std::uint64_t>(kd);
    kd = kd - shift;
    const double r = std::fma(inv_ln2_n, xd, -kd);
    // exp(x) = 2^(k/32) 2^(r/32).
    const std::uint64_t t = table[ki % 32] + (ki << 47);
    const double s = std::bit_cast<double>(t);
    const double z = std::fma(c0, r, c1);
    const double r2 = r * r;
    double y = std::fma(c2, r, 1.0);
    y = std::fma(z, r2, y);
    y = y * s;
    return static_cast<float>(y);
}

bool vector_paths_available()
{
    static const bool available = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    }();
    return available;
}

void exp_float8(const float* x, float* y)
{
    if (vector_paths_available()) {
        exp_float8_avx2(x, y);
        return;
    }
    for (int p = 0; p < 8; ++p)
        y[p] = exp_float(x[p]);
}
