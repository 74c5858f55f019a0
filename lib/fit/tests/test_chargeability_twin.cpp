// SPDX-License-Identifier: Apache-2.0
// Seigel's relation in the twin: the half-space identity for every array,
// the single-precision model's values, the linearised relation within its
// second-order term, and the derivatives against differences.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "apparent_chargeability.h"
#include "chargeability_twin.h"
#include "synthetic.h"

namespace {

const layer_model models[] = {
    synthetic_model({100, 10, 300}, {5, 20}),
    synthetic_model({100, 20, 300, 50, 1000}, {2, 5, 12, 30}),
    synthetic_model({10, 1000, 10, 200}, {2, 2.5f, 40}),
};

// Chargeabilities of the layers of lm: base times a pattern that differs
// from layer to layer.
twin_chargeabilities pattern(const layer_model& lm, double base)
{
    twin_chargeabilities m{};
    for (int i = 1; i <= lm.nl; ++i) m[static_cast<std::size_t>(i)] = base * (1.0 + 0.7 * ((i * 5) % 3));
    return m;
}

TEST(chargeability_twin, homogeneous_chargeable_earth_gives_its_chargeability)
{
    for (const layer_model& lm : models)
        for (const array_kind a : every_array) {
            const sounding s = synthetic_sounding(array_digit(a), 12, lm);
            const twin_model tm = make_twin_model(lm);
            twin_chargeabilities m{};
            for (int i = 1; i <= lm.nl; ++i) m[static_cast<std::size_t>(i)] = 0.2;
            for (int i = 1; i <= s.n; ++i) {
                EXPECT_NEAR(twin_chargeability(tm, m, a, s.m[i]), 0.2, 1e-12)
                    << "array " << array_digit(a) << " reading " << i;
                EXPECT_NEAR(linear_chargeability(tm, m, a, s.m[i]), 0.2, 1e-9)
                    << "array " << array_digit(a) << " reading " << i;
            }
        }
}

// The twin and the single-precision relation agree to the single-precision
// model's rounding, a few 1e-6 of the whole scale.
TEST(chargeability_twin, agrees_with_single_precision_relation)
{
    for (const layer_model& lm : models)
        for (const array_kind a : every_array) {
            const sounding s = synthetic_sounding(array_digit(a), 12, lm);
            const twin_model tm = make_twin_model(lm);
            const twin_chargeabilities m = pattern(lm, 0.05);
            layer_chargeabilities mf{};
            for (int i = 1; i <= lm.nl; ++i) mf[static_cast<std::size_t>(i)] = static_cast<float>(m[static_cast<std::size_t>(i)]);
            const forward_model fm = make_forward_model(lm);
            for (int i = 1; i <= s.n; ++i)
                EXPECT_NEAR(twin_chargeability(tm, m, a, s.m[i]), apparent_chargeability(fm, mf, a, s.m[i]),
                            a == array_kind::dipole_dipole ? 1e-4 : 2e-5)
                    << "array " << array_digit(a) << " reading " << i;
        }
}

// The direct and the linearised relation differ by a term of second order:
// below max(m)^2, and a quarter of it when the chargeabilities are halved.
TEST(chargeability_twin, linearised_relation_within_second_order_term)
{
    for (const layer_model& lm : models)
        for (const array_kind a : every_array) {
            const sounding s = synthetic_sounding(array_digit(a), 12, lm);
            const twin_model tm = make_twin_model(lm);
            for (int i = 1; i <= s.n; ++i) {
                double gap[2];
                for (int h = 0; h < 2; ++h) {
                    const twin_chargeabilities m = pattern(lm, h == 0 ? 0.004 : 0.002);
                    const double mmax = *std::max_element(m.begin(), m.end());
                    gap[h] = std::fabs(twin_chargeability(tm, m, a, s.m[i]) -
                                       linear_chargeability(tm, m, a, s.m[i]));
                    EXPECT_LE(gap[h], mmax * mmax) << "array " << array_digit(a) << " reading " << i;
                }
                if (gap[0] > 1e-9) {  // above the rounding of the two relations
                    EXPECT_NEAR(gap[1] / gap[0], 0.25, 0.03) << "array " << array_digit(a) << " reading " << i;
                }
            }
        }
}

TEST(chargeability_twin, derivatives_match_differences)
{
    const layer_model& lm = models[1];
    for (const array_kind a : every_array) {
        const sounding s = synthetic_sounding(array_digit(a), 6, lm);
        const twin_model tm = make_twin_model(lm);
        const twin_chargeabilities m = pattern(lm, 0.08);
        for (int i = 1; i <= s.n; ++i) {
            chargeability_gradient g;
            twin_chargeability(tm, m, a, s.m[i], &g);
            for (int k = 1; k <= lm.nl; ++k) {
                const auto j = static_cast<std::size_t>(k);
                const double h = 1e-6;
                twin_chargeabilities up = m, down = m;
                up[j] += h;
                down[j] -= h;
                const double dm = (twin_chargeability(tm, up, a, s.m[i]) - twin_chargeability(tm, down, a, s.m[i])) / (2 * h);
                EXPECT_NEAR(g.m[j], dm, 1e-6 + 1e-5 * std::fabs(dm)) << "dm" << k << " array " << array_digit(a);
                twin_model tu = tm, td = tm;
                const double hr = 1e-6 * tm.rho[j];
                tu.rho[j] += hr;
                td.rho[j] -= hr;
                const double dr = (twin_chargeability(tu, m, a, s.m[i]) - twin_chargeability(td, m, a, s.m[i])) / (2 * hr);
                EXPECT_NEAR(g.rho[j], dr, 1e-9 + 1e-4 * std::fabs(dr)) << "drho" << k << " array " << array_digit(a);
                if (k < lm.nl) {
                    tu = tm;
                    td = tm;
                    const double ht = 1e-6 * tm.thk[j];
                    tu.thk[j] += ht;
                    td.thk[j] -= ht;
                    const double dt = (twin_chargeability(tu, m, a, s.m[i]) - twin_chargeability(td, m, a, s.m[i])) / (2 * ht);
                    EXPECT_NEAR(g.thk[j], dt, 1e-9 + 1e-4 * std::fabs(dt)) << "dthk" << k << " array " << array_digit(a);
                }
            }
        }
    }
}

}  // namespace
