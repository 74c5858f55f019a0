// SPDX-License-Identifier: Apache-2.0
#include "apparent_chargeability.h"

#include <cassert>

#include "arrays.h"
#include "sounding_pass.h"

forward_model polarised_model(const forward_model& fm, const layer_chargeabilities& m)
{
    forward_model p = fm;
    for (int i = 1; i <= fm.nlayer; ++i) {
        const auto k = static_cast<std::size_t>(i);
        assert(m[k] >= 0.0f && m[k] < 1.0f);
        p.rho[k] = fm.rho[k] / (1.0f - m[k]);
    }
    return p;
}

namespace {

// 1 - rho / rho_polarised, the ratio in double so that a small chargeability
// keeps the digits of the two values.
float seigel(float rho, float rho_polarised)
{
    return static_cast<float>(1.0 - static_cast<double>(rho) / static_cast<double>(rho_polarised));
}

}  // namespace

float apparent_chargeability(const forward_model& fm, const layer_chargeabilities& m,
                             array_kind array_type, const measurement& x)
{
    return seigel(calculated_rho(fm, array_type, x),
                  calculated_rho(polarised_model(fm, m), array_type, x));
}

layer_chargeabilities chargeability_fractions(const layer_model& model)
{
    layer_chargeabilities m{};
    const double full = chargeability_full_scale(model.m_unit);
    for (int i = 1; i <= model.nl; ++i) {
        const auto k = static_cast<std::size_t>(i);
        m[k] = static_cast<float>(model.m[k] / full);
    }
    return m;
}

void chargeability_pass(const layer_model& model, array_kind array_type, sounding& s, int threads)
{
    if (!model.has_m || !has_chargeability(s)) return;
    const forward_model fm = make_forward_model(model);
    sounding plain = s;
    sounding polarised = s;
    report_pass(fm, array_type, plain, threads);
    report_pass(polarised_model(fm, chargeability_fractions(model)), array_type, polarised, threads);
    for (int i = 1; i <= s.n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        measurement& x = s.m[k];
        if (!x.has_ma) continue;
        const double fraction = seigel(plain.m[k].calculated, polarised.m[k].calculated);
        x.ma_calculated = static_cast<float>(fraction * chargeability_full_scale(x.ma_unit));
    }
}

bool has_chargeability(const sounding& s)
{
    for (int i = 1; i <= s.n; ++i)
        if (s.m[static_cast<std::size_t>(i)].has_ma) return true;
    return false;
}
