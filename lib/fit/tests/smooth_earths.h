// SPDX-License-Identifier: Apache-2.0
// The synthetic earths of the smooth fit's tests: 3 to 6 layers, 2-3 %
// noise, every array type, 25 readings each.
#pragma once

#include "smooth_fit.h"
#include "synthetic.h"

namespace {

struct earth {
    const char* name;
    int type;
    layer_model model;
    double noise;
};

// 3 to 6 layers, 2-3 % noise, every array type. The error floor is set a
// quarter above the noise so that the truth itself meets the target.
const earth earths[] = {
    {"three layers, Schlumberger", 3, synthetic_model({100, 20, 300}, {5, 20}), 0.02},
    {"four layers, Wenner-like general", 3, synthetic_model({300, 60, 800, 40}, {3, 12, 50}), 0.03},
    {"five layers, Schlumberger", 3, synthetic_model({100, 20, 300, 50, 1000}, {2, 5, 12, 30}), 0.03},
    {"three layers, pole-pole", 1, synthetic_model({100, 20, 300}, {5, 20}), 0.02},
    {"four layers, dipole-dipole", 2, synthetic_model({50, 500, 10, 200}, {3, 15, 40}), 0.02},
    {"six layers, four-pole", 4, synthetic_model({200, 30, 800, 100, 20, 400}, {2, 6, 15, 40, 90}), 0.03},
};

smooth_request request_of(const earth& e, unsigned seed = 11)
{
    smooth_request r;
    r.set = synthetic_settings(e.type, e.model.nl);
    r.snd = synthetic_sounding(e.type, 25, e.model, e.noise, seed, 600.0f);
    r.error_floor = 1.25 * e.noise;
    return r;
}

}  // namespace
