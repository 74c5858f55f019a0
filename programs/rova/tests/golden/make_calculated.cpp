// SPDX-License-Identifier: Apache-2.0
// One-off helper for the golden README: prints, for the Schlumberger sounding
// of schlumberger_25.crd and the five-layer model of its report, the
// calculated value of every measurement with rova_model's calculated_rho and
// the RMS misfit (log scale) with rms_misfit, as %8.2f and %8.1f. It reads the
// rows itself, so it shares nothing with the report writer but the model.
#include <cstdio>

#include "arrays.h"
#include "misfit.h"
#include "resistivity_transform.h"

// The model the computations below use.
static forward_model calc_model;

int main()
{
    std::FILE* in = std::fopen("schlumberger_25.crd", "r");
    if (!in) return 1;
    char line[256];
    for (int i = 0; i < 7; ++i) std::fgets(line, sizeof line, in);
    sounding s;
    s.n = 25;
    for (int i = 1; i <= 25; ++i) {
        measurement& m = s.m[i];
        if (std::fscanf(in, "%f %f %f", &m.spacing, &m.inner, &m.observed) != 3) return 1;
    }
    layer_model model;
    model.nl = 5;
    float d[] = {0, 2, 5, 12, 30}, r[] = {0, 100, 20, 300, 50, 1000};
    for (int i = 1; i <= 4; ++i) model.d[i] = d[i];
    for (int i = 1; i <= 5; ++i) model.r[i] = r[i];
    calc_model = make_forward_model(model);
    for (int i = 1; i <= 25; ++i) {
        s.m[i].calculated = calculated_rho(calc_model, array_kind::symmetric, s.m[i]);
        std::printf("%2d %8.2f %8.2f %8.2f\n", i, s.m[i].spacing, s.m[i].inner, s.m[i].calculated);
    }
    float rms = 0;
    rms_misfit(s, 1, rms);
    std::printf("rms %8.1f (%.6f)\n", rms, rms);
}
