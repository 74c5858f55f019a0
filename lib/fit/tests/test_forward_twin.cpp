// SPDX-License-Identifier: Apache-2.0
// The double-precision twin against the single-precision model it mirrors,
// and its derivatives against central differences of itself.
#include <gtest/gtest.h>

#include <cmath>

#include "arrays.h"
#include "forward_twin.h"
#include "synthetic.h"

namespace {

// The models of the fit tests and a few contrasts beyond them.
const layer_model models[] = {
    synthetic_model({100, 10, 300}, {5, 20}),
    synthetic_model({10, 1000, 10}, {2, 2.5f}),
    synthetic_model({100, 20, 300, 50, 1000}, {2, 5, 12, 30}),
    synthetic_model({50, 200, 20, 500, 80, 30, 300, 60, 1500, 100},
                    {1.5f, 3, 5, 9, 15, 26, 45, 80, 150}),
    synthetic_model({3000, 2, 3000}, {10, 10.5f}),
};

// The relative difference twin/single over every model and array type. It
// is the single-precision model's own rounding: a few 1e-6 for moderate
// contrasts, up to about 1e-4 where the arrays' differences of pole-pole
// values cancel (high contrasts, dipole-dipole).
TEST(forward_twin, agrees_with_single_precision_model)
{
    for (const layer_model& lm : models) {
        double worst = 0;
        for (const array_kind type : every_array) {
            const sounding s = synthetic_sounding(array_digit(type), 40, lm, 0.0, 7, 900.0f);
            const twin_model tm = make_twin_model(lm);
            for (int i = 1; i <= s.n; ++i) {
                const double twin = twin_rho(tm, type, s.m[i]);
                const double single = s.m[i].observed;
                const double rel = std::fabs(twin - single) / std::fabs(single);
                worst = std::max(worst, rel);
                EXPECT_LT(rel, 3e-4) << "type " << array_digit(type) << " layers " << lm.nl << " reading " << i
                                     << ": twin " << twin << " single " << single;
            }
        }
        std::printf("twin vs single, %d layers, r1 %g: max relative difference %.3g\n", lm.nl,
                    static_cast<double>(lm.r[1]), worst);
    }
}

// Analytic derivatives against central differences in every resistivity and
// thickness, for every array type.
TEST(forward_twin, derivatives_match_differences)
{
    for (const layer_model& lm : {models[0], models[2], models[3]})
        for (const array_kind type : every_array) {
            const sounding s = synthetic_sounding(array_digit(type), 7, lm, 0.0, 7, 500.0f);
            const twin_model tm = make_twin_model(lm);
            for (int i = 1; i <= s.n; ++i) {
                twin_gradient g;
                const double v = twin_rho(tm, type, s.m[i], &g);
                for (int k = 1; k <= 2 * lm.nl - 1; ++k) {
                    const bool is_rho = k <= lm.nl;
                    const int idx = is_rho ? k : k - lm.nl;
                    twin_model up = tm, down = tm;
                    double& xu = is_rho ? up.rho[idx] : up.thk[idx];
                    double& xd = is_rho ? down.rho[idx] : down.thk[idx];
                    const double h = 1e-6 * xu;
                    xu += h;
                    xd -= h;
                    const double diff =
                        (twin_rho(up, type, s.m[i]) - twin_rho(down, type, s.m[i])) / (2 * h);
                    const double exact = is_rho ? g.rho[idx] : g.thk[idx];
                    // relative to the value per relative change of x
                    const double scale = std::fabs(v) / (is_rho ? tm.rho[idx] : tm.thk[idx]);
                    EXPECT_NEAR(exact, diff, 1e-6 * scale + 1e-9 * std::fabs(diff))
                        << "type " << array_digit(type) << " layers " << lm.nl << " reading " << i
                        << (is_rho ? " rho" : " thk") << idx;
                }
            }
        }
}

// Every path of lanes the processor has and the one-point code compute the
// same values and derivatives (to the vector exponential's last bits).
TEST(forward_twin, lanes_agree_with_one_point_code)
{
    const int widest = twin_lanes(8);
    if (widest == 1) GTEST_SKIP() << "no AVX2 on this processor";
    for (int lanes = 4; lanes <= widest; lanes *= 2)
        for (const layer_model& lm : models)
            for (const array_kind type : every_array) {
                const sounding s = synthetic_sounding(array_digit(type), 9, lm, 0.0, 7, 900.0f);
                const twin_model tm = make_twin_model(lm);
                for (int i = 1; i <= s.n; ++i) {
                    twin_gradient wide, single;
                    twin_lanes(lanes);
                    const double a = twin_rho(tm, type, s.m[i], &wide);
                    twin_lanes(1);
                    const double b = twin_rho(tm, type, s.m[i], &single);
                    twin_lanes(8);
                    EXPECT_NEAR(a, b, 1e-12 * std::fabs(b))
                        << lanes << " lanes, type " << array_digit(type) << " reading " << i;
                    for (int k = 1; k <= lm.nl; ++k)
                        EXPECT_NEAR(wide.rho[k], single.rho[k],
                                    1e-10 * std::fabs(b) / tm.rho[k] + 1e-14)
                            << lanes << " lanes, type " << array_digit(type) << " reading " << i << " rho" << k;
                    for (int k = 1; k < lm.nl; ++k)
                        EXPECT_NEAR(wide.thk[k], single.thk[k],
                                    1e-10 * std::fabs(b) / tm.thk[k] + 1e-14)
                            << lanes << " lanes, type " << array_digit(type) << " reading " << i << " thk" << k;
                }
            }
}

}  // namespace
