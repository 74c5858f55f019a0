// SPDX-License-Identifier: Apache-2.0
#include "misfit.h"

#include <array>
#include <cassert>
#include <cmath>

void rms_misfit(const float* observed, const float* calculated, int n, int method, float& rms)
{
    if (method != 1 && method != 2)
        return;
    assert(n >= 1);
    float sum = 0.0f;
    for (int i = 1; i <= n; ++i) {
        // For observed 100 and calculated 110, method 1 gives log10(1.1), about 0.041, and method
        // 2 gives -0.1, so that reading alone yields about 4.1 or 10 percent.
        const float e = method == 1 ? std::log10(calculated[i] / observed[i])
                                    : (observed[i] - calculated[i]) / observed[i];
        sum = sum + e * e;
    }
    rms = std::sqrt(sum / static_cast<float>(n)) * 100.0f;
}

void rms_misfit(const sounding& s, int method, float& rms)
{
    std::array<float, max_measurements + 1> observed{};
    std::array<float, max_measurements + 1> calculated{};
    int used = 0;
    for (int i = 1; i <= s.n; ++i) {
        if (s.m[i].masked) continue;
        // Counting before storing packs the kept readings into 1..used in their order: with
        // reading 2 of 3 masked, reading 3 lands in element 2.
        ++used;
        observed[used] = s.m[i].observed;
        calculated[used] = s.m[i].calculated;
    }
    // Without this return, n = 0 would fail the assertion below or, with assertions off, turn rms
    // into NaN through 0/0.
    if (used == 0) return;
    rms_misfit(observed.data(), calculated.data(), used, method, rms);
}

