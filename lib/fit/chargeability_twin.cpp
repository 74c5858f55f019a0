// SPDX-License-Identifier: Apache-2.0
#include "chargeability_twin.h"

#include <cstddef>

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

}  // namespace

double twin_chargeability(const twin_model& tm, const twin_chargeabilities& m,
                          array_kind array_type, const measurement& x, chargeability_gradient* grad)
{
    twin_model polarised = tm;
    for (int i = 1; i <= tm.nlayer; ++i) polarised.rho[at(i)] = tm.rho[at(i)] / (1.0 - m[at(i)]);
    twin_gradient g, gp;
    const double r = twin_rho(tm, array_type, x, grad ? &g : nullptr);
    const double p = twin_rho(polarised, array_type, x, grad ? &gp : nullptr);
    if (grad) {
        // ma = 1 - r/p: d ma = -dr/p + r dp/p^2, and rho_i' = rho_i/(1 - m_i).
        const double q = r / (p * p);
        *grad = {};
        for (int i = 1; i <= tm.nlayer; ++i) {
            const double s = 1.0 / (1.0 - m[at(i)]);
            grad->m[at(i)] = q * gp.rho[at(i)] * tm.rho[at(i)] * s * s;
            grad->rho[at(i)] = -g.rho[at(i)] / p + q * gp.rho[at(i)] * s;
        }
        for (int i = 1; i < tm.nlayer; ++i) grad->thk[at(i)] = -g.thk[at(i)] / p + q * gp.thk[at(i)];
    }
    return 1.0 - r / p;
}

twin_chargeabilities chargeability_sensitivities(const twin_model& tm, array_kind array_type,
                                                 const measurement& x)
{
    twin_gradient g;
    const double r = twin_rho(tm, array_type, x, &g);
    twin_chargeabilities s{};
    for (int i = 1; i <= tm.nlayer; ++i) s[at(i)] = tm.rho[at(i)] * g.rho[at(i)] / r;
    return s;
}

double linear_chargeability(const twin_model& tm, const twin_chargeabilities& m,
                            array_kind array_type, const measurement& x)
{
    const twin_chargeabilities s = chargeability_sensitivities(tm, array_type, x);
    double ma = 0;
    for (int i = 1; i <= tm.nlayer; ++i) ma += s[at(i)] * m[at(i)];
    return ma;
}
