// SPDX-License-Identifier: Apache-2.0
// The run's shared types: the settings of a form file, the sounding and the
// layer model. Arrays keep the 1-based numbering of the formulas that use
// them: element 0 is never used, so d[i] and r[i] read as written.
#pragma once

#include <array>

constexpr int max_measurements = 250;  // what a sounding and a report can hold
constexpr int max_layers = 10;         // layers of a model, the half-space included
constexpr int min_layers = 2;          // the fewest a model of the suite may have
constexpr float two_pi = 6.283184f;    // the suite's value of 2 pi

// The magnitudes of distances and resistivities that the forward model, the
// misfit and the plot mapping carry in single precision: the filter's
// abscissas divided by a distance, products of two distances, ratios of two
// values and squared relative misfits all stay normal finite floats.
constexpr float smallest_computable = 1e-15f;
constexpr float largest_computable = 1e15f;

// Settings of one run, as the form file carries them; read once, never changed.
struct settings {
    int input_type = 0;  // 1 Ohm (resistance), 2 Ohm-m (apparent resistivity)
    int array_type = 0;  // 1 pole-pole, 2 dipole-dipole, 3 general, 4 free four-pole
    int monitor = 0;     // 1 Hercules, 2 VGA
    int rms_method = 0;  // 1 log scale, 2 linear scale
    float xmin = 0, xmax = 0;  // distance range (m)
    float ymin = 0, ymax = 0;  // resistivity range (ohm-m)
    int nlayer = 0;            // number of layers NL
};

// One electrode layout of a sounding and its values (m, ohm-m).
struct measurement {
    float spacing = 0;        // type 1 pole distance, 2 outer-pole distance, 3 AB/2, 4 computed
    float inner = 0;          // type 2 inner-pole distance, type 3 MN/2
    float c_plus = 0, c_minus = 0, p_plus = 0, p_minus = 0;  // type 4 positions
    float observed = 0;       // apparent resistivity after conversion
    float plot_distance = 0;  // type 2: (spacing + inner) * 0.5
    float calculated = 0;     // the model's value
    float error = 0;          // relative standard deviation of observed (0: not known)
    bool masked = false;      // left out of every misfit and fit, still drawn and computed
    float shift = 0;          // the factor a fit of segments multiplied observed by (0: none)
};

// The measurements of one sounding in file order, m[1..n].
struct sounding {
    int n = 0;
    std::array<measurement, max_measurements + 1> m{};
};

// The layer model: NL layers, interface depths d[1..NL-1] (d[NL] stays 0 when
// NL <= 9), resistivities r[1..NL]; layer NL is the half-space.
struct layer_model {
    int nl = 0;
    std::array<float, max_layers> d{};      // d[1..9]
    std::array<float, max_layers + 1> r{};  // r[1..10]
};

// Whether two layer models hold the same layers, depths and resistivities.
inline bool same_model(const layer_model& a, const layer_model& b)
{
    return a.nl == b.nl && a.d == b.d && a.r == b.r;
}
