// SPDX-License-Identifier: Apache-2.0
#include "arrays.h"

#include <cassert>
#include <cmath>

#include "hankel_filter.h"
#include "resistivity_transform.h"

// A transform where some point left single precision (a step where 1 + u
// is zero, which single precision could only give as NaN or infinity) is
// taken again with the exact kernel throughout, so that the value is close
// to the exact one.
float pole_pole_rho(const kernel_model& km, float r)
{
    assert(r > 0.0f);
    const kernel_call call{&km};
    float h = hankel_j0_wide(kernel_call_block_fn, &call, r);
    if (call.exact_used)
        h = hankel_j0(exact_transform_kernel_fn, &km.fm, r);
    return (r * h + 1.0f) * km.fm.rho[1];
}

// pole_pole_rho at the n distances r (n <= hankel_wide_transforms), the
// transforms side by side; where some point left single precision, each
// distance again on its own.
static void pole_pole_rhos(const kernel_model& km, const float* r, int n, float* rho)
{
    const kernel_call call{&km};
    float h[hankel_wide_transforms];
    hankel_j0_wide(kernel_call_block_fn, &call, r, n, h);
    for (int i = 0; i < n; ++i)
        rho[i] = call.exact_used ? pole_pole_rho(km, r[i]) : (r[i] * h[i] + 1.0f) * km.fm.rho[1];
}

float dipole_dipole_rho(const kernel_model& fm, float s, float t)
{
    assert(s > 0.0f && t > 0.0f && s != t);
    // C1 P1, C1 P2 and C2 P1, C2 P2.
    const float r[3] = {2.0f * t, s + t, 2.0f * s};
    float p[3];
    pole_pole_rhos(fm, r, 3, p);
    const float p1 = p[0], p2 = p[1], p3 = p[2];
    const float sum = ((p2 * 2.0f) / (s + t) - p1 / (2.0f * t)) - p3 / (2.0f * s);
    const float g = ((t * s * 2.0f - s * s) - t * t) / ((((s + t) * t) * s) * 2.0f);
    return std::fabs(sum / g);
}

float general_rho(const kernel_model& fm, float s, float t)
{
    assert(s > t && t > 0.0f);
    const float d1 = s - t;
    const float d2 = s + t;
    const float d[2] = {d1, d2};
    float p[2];
    pole_pole_rhos(fm, d, 2, p);
    // The potentials of a unit current pole at d1 and d2, times 2 pi.
    const float q1 = p[0] / d1;
    const float q2 = p[1] / d2;
    return ((q1 - q2) * (d1 * d2)) / (t * 2.0f);
}

float four_pole_rho(const kernel_model& fm, float c_plus, float c_minus, float p_plus,
                    float p_minus)
{
    const float r1 = std::fabs(c_plus - p_plus);
    const float r2 = std::fabs(c_minus - p_plus);
    const float r3 = std::fabs(c_plus - p_minus);
    const float r4 = std::fabs(c_minus - p_minus);
    assert(r1 > 0.0f && r2 > 0.0f && r3 > 0.0f && r4 > 0.0f);
    const float r[4] = {r1, r2, r3, r4};
    float p[4];
    pole_pole_rhos(fm, r, 4, p);
    const float q1 = p[0] / r1;
    const float q2 = p[1] / r2;
    const float q3 = p[2] / r3;
    const float q4 = p[3] / r4;
    const float g = ((1.0f / r1 - 1.0f / r2) - 1.0f / r3) + 1.0f / r4;
    assert(g != 0.0f);
    return (((q1 - q2) - q3) + q4) / g;
}

float calculated_rho(const kernel_model& fm, int array_type, const measurement& m)
{
    switch (array_type) {
    case 1:
        return pole_pole_rho(fm, m.spacing);
    case 2:
        return dipole_dipole_rho(fm, m.spacing, m.inner);
    case 3:
        return general_rho(fm, m.spacing, m.inner);
    default:
        assert(array_type == 4);
        return four_pole_rho(fm, m.c_plus, m.c_minus, m.p_plus, m.p_minus);
    }
}

float pole_pole_rho(const forward_model& fm, float r)
{
    return pole_pole_rho(prepare_kernel_model(fm), r);
}

float dipole_dipole_rho(const forward_model& fm, float s, float t)
{
    return dipole_dipole_rho(prepare_kernel_model(fm), s, t);
}

float general_rho(const forward_model& fm, float s, float t)
{
    return general_rho(prepare_kernel_model(fm), s, t);
}

float four_pole_rho(const forward_model& fm, float c_plus, float c_minus, float p_plus,
                    float p_minus)
{
    return four_pole_rho(prepare_kernel_model(fm), c_plus, c_minus, p_plus, p_minus);
}

float calculated_rho(const forward_model& fm, int array_type, const measurement& m)
{
    return calculated_rho(prepare_kernel_model(fm), array_type, m);
}

bool same_geometry(int array_type, const measurement& a, const measurement& b)
{
    if (array_type == 4)
        return a.c_plus == b.c_plus && a.c_minus == b.c_minus && a.p_plus == b.p_plus &&
               a.p_minus == b.p_minus;
    return a.spacing == b.spacing;
}

curve_point curve_point_rho(const forward_model& fm, int array_type, const measurement& prev,
                            const measurement& cur, float prev_value)
{
    if (same_geometry(array_type, prev, cur))
        return {prev_value, true};
    return {calculated_rho(prepare_kernel_model(fm), array_type, cur), false};
}
