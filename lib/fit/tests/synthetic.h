// SPDX-License-Identifier: Apache-2.0
// Synthetic soundings for the fit tests and benchmarks: readings of every
// array type over a log range of spacings, observed values computed by the
// single-precision forward model from a known layer model, optionally with
// multiplicative noise of a fixed seed.
#pragma once

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <random>

#include "arrays.h"
#include "resistivity_transform.h"
#include "types.h"

// A layer model of resistivities rho and interface depths depth.
inline layer_model synthetic_model(std::initializer_list<float> rho,
                                   std::initializer_list<float> depth)
{
    layer_model m;
    m.nl = static_cast<int>(rho.size());
    std::size_t i = 1;
    for (float v : rho) m.r[i++] = v;
    i = 1;
    for (float v : depth) m.d[i++] = v;
    return m;
}

// The settings of the form files of the tests: distances 1 to 1000 m,
// resistivities 1 to 10000 ohm-m, log-scale RMS.
inline settings synthetic_settings(int type_digit, int nlayer, int rms_method = 1)
{
    const array_kind array_type = array_of_digit(type_digit);
    settings s;
    s.input_type = 2;
    s.array_type = array_type;
    s.monitor = 2;
    s.rms_method = rms_method;
    s.xmin = 1;
    s.xmax = 1000;
    s.ymin = 1;
    s.ymax = 10000;
    s.nlayer = nlayer;
    return s;
}

// n readings of array type 1..4, spacings from 1.5 m to `widest` m evenly
// in log: pole-pole x; dipole-dipole and general s with t = s/2 and s/5; a
// free layout with C+ at 0, C- at 3x, P+ at 0.8x, P- at 1.9x.
inline sounding synthetic_sounding(int type_digit, int n, const layer_model& model,
                                   double noise = 0.0, unsigned seed = 7, float widest = 600.0f)
{
    const array_kind array_type = array_of_digit(type_digit);
    const forward_model fm = make_forward_model(model);
    std::mt19937 gen(seed);
    std::normal_distribution<double> gauss(0.0, 1.0);
    sounding s;
    s.n = n;
    for (int i = 1; i <= n; ++i) {
        const float x = 1.5f * std::pow(widest / 1.5f, static_cast<float>(i - 1) /
                                                            static_cast<float>(n - 1));
        measurement& m = s.m[static_cast<std::size_t>(i)];
        m.spacing = x;
        m.inner = array_type == array_kind::dipole_dipole ? 0.5f * x : x / 5.0f;
        m.plot_distance = (m.spacing + m.inner) * 0.5f;
        m.c_plus = 0.0f;
        m.c_minus = 3.0f * x;
        m.p_plus = 0.8f * x;
        m.p_minus = 1.9f * x;
        float v = calculated_rho(fm, array_type, m);
        if (noise > 0) v = static_cast<float>(v * (1.0 + noise * gauss(gen)));
        m.observed = v;
    }
    return s;
}
