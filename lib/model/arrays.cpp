// SPDX-License-Identifier: Apache-2.0
#include "arrays.h"

#include <cassert>
#include <cmath>

#include "array_terms.h"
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
    const std::array<float, 3> r = dipole_dipole_distances(s, t);
    std::array<float, 3> p;
    pole_pole_rhos(fm, r.data(), 3, p.data());
    return std::fabs(dipole_dipole_sum(p, s, t) / dipole_dipole_factor(s, t));
}

float general_rho(const kernel_model& fm, float s, float t)
{
    assert(s > t && t > 0.0f);
    const std::array<float, 2> d = symmetric_distances(s, t);
    const float d1 = d[0];
    const float d2 = d[1];
    float p[2];
    pole_pole_rhos(fm, d.data(), 2, p);
    // The potentials of a unit current pole at d1 and d2, times 2 pi.
    const float q1 = p[0] / d1;
    const float q2 = p[1] / d2;
    return ((q1 - q2) * (d1 * d2)) / (t * 2.0f);
}

float four_pole_rho(const kernel_model& fm, float c_plus, float c_minus, float p_plus,
                    float p_minus)
{
    const std::array<float, 4> r = four_pole_distances(c_plus, c_minus, p_plus, p_minus);
    assert(r[0] > 0.0f && r[1] > 0.0f && r[2] > 0.0f && r[3] > 0.0f);
    std::array<float, 4> p;
    pole_pole_rhos(fm, r.data(), 4, p.data());
    std::array<float, 4> q;
    for (int k = 0; k < 4; ++k) q[k] = p[k] / r[k];
    const float g = four_pole_factor(r);
    assert(g != 0.0f);
    return four_pole_sum(q) / g;
}

float calculated_rho(const kernel_model& fm, array_kind array_type, const measurement& m)
{
    switch (array_type) {
    case array_kind::pole_pole:
        return pole_pole_rho(fm, m.spacing);
    case array_kind::dipole_dipole:
        return dipole_dipole_rho(fm, m.spacing, m.inner);
    case array_kind::symmetric:
        return general_rho(fm, m.spacing, m.inner);
    default:
        assert(array_type == array_kind::four_pole);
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

float calculated_rho(const forward_model& fm, array_kind array_type, const measurement& m)
{
    return calculated_rho(prepare_kernel_model(fm), array_type, m);
}

bool same_geometry(array_kind array_type, const measurement& a, const measurement& b)
{
    if (array_type == array_kind::four_pole)
        return a.c_plus == b.c_plus && a.c_minus == b.c_minus && a.p_plus == b.p_plus &&
               a.p_minus == b.p_minus;
    return a.spacing == b.spacing;
}

curve_point curve_point_rho(const forward_model& fm, array_kind array_type, const measurement& prev,
                            const measurement& cur, float prev_value)
{
    if (same_geometry(array_type, prev, cur))
        return {prev_value, true};
    return {calculated_rho(prepare_kernel_model(fm), array_type, cur), false};
}
