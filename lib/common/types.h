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

// The electrode arrays. The files write each as its digit, the value here;
// the code names them. The form file's digit is kept as read, whatever it
// is, until the reader of the data tells whether it is one of the four
// (known_array); a default-made settings holds none of them.
enum class array_kind {
    pole_pole = 1,      // one current and one potential pole, distance spacing
    dipole_dipole = 2,  // the dipoles -spacing, -inner and +inner, +spacing
    symmetric = 3,      // Wenner, Schlumberger: current poles at -+spacing, potential at -+inner
    four_pole = 4,      // four free positions on one line
};

constexpr array_kind every_array[] = {array_kind::pole_pole, array_kind::dipole_dipole,
                                      array_kind::symmetric, array_kind::four_pole};

// The array of a file's digit, and the digit a file writes for an array.
inline array_kind array_of_digit(int digit) { return static_cast<array_kind>(digit); }
inline int array_digit(array_kind a) { return static_cast<int>(a); }
// One of the four kinds (a default-made settings holds none).
inline bool known_array(array_kind a) { return array_digit(a) >= 1 && array_digit(a) <= 4; }

// The unit of an apparent chargeability: mV/V (an integral chargeability
// normalised by its window), ms (the integral over a window, taken here as
// a one-second window, so that it reads as mV/V) or % (a percent frequency
// effect, taken as the chargeability in percent). Each is a fixed multiple of
// the chargeability as a fraction: chargeability_full_scale.
enum class ip_unit {
    mv_per_v,
    ms,
    percent,
};

// The value of a chargeability of 1 (the whole of the voltage) in unit u:
// the unit's maximum.
constexpr double chargeability_full_scale(ip_unit u) { return u == ip_unit::percent ? 100.0 : 1000.0; }

// The unit as files and tables write it: "mV/V", "ms", "%".
constexpr const char* ip_unit_name(ip_unit u)
{
    return u == ip_unit::ms ? "ms" : u == ip_unit::percent ? "%" : "mV/V";
}

// Settings of one run, as the form file carries them; read once, never changed.
struct settings {
    int input_type = 0;  // 1 Ohm (resistance), 2 Ohm-m (apparent resistivity)
    array_kind array_type{};  // none until read
    int monitor = 0;     // 1 Hercules, 2 VGA
    int rms_method = 0;  // 1 log scale, 2 linear scale
    float xmin = 0, xmax = 0;  // distance range (m)
    float ymin = 0, ymax = 0;  // resistivity range (ohm-m)
    int nlayer = 0;            // number of layers NL
};

// One electrode layout of a sounding and its values (m, ohm-m).
struct measurement {
    float spacing = 0;  // pole-pole distance, dipole-dipole outer-pole distance, AB/2, four-pole computed
    float inner = 0;    // dipole-dipole inner-pole distance, symmetric MN/2
    float c_plus = 0, c_minus = 0, p_plus = 0, p_minus = 0;  // four-pole positions
    float observed = 0;       // apparent resistivity after conversion
    float plot_distance = 0;  // dipole-dipole: (spacing + inner) * 0.5
    float calculated = 0;     // the model's value
    float error = 0;          // relative standard deviation of observed (0: not known)
    bool masked = false;      // left out of every misfit and fit, still drawn and computed
    float shift = 0;          // the factor a fit of segments multiplied observed by (0: none)
    // The apparent chargeability of the reading, when it has one, in ma_unit.
    bool has_ma = false;
    float ma = 0;              // observed
    float ma_error = 0;        // its standard deviation, same unit (0: not known)
    ip_unit ma_unit = ip_unit::mv_per_v;
    float ma_calculated = 0;   // the model's, same unit
};

// The plot_distance of a dipole-dipole measurement: halfway between the
// centres of its dipoles.
inline float dipole_centre(const measurement& m) { return (m.spacing + m.inner) * 0.5f; }

// Where a measurement stands on the distance axis of a plot: the centre of
// the dipoles, plot_distance, for dipole-dipole, the spacing for the others.
inline float plotting_distance(array_kind a, const measurement& m)
{
    return a == array_kind::dipole_dipole ? m.plot_distance : m.spacing;
}

// The measurements of one sounding in file order, m[1..n].
struct sounding {
    int n = 0;
    std::array<measurement, max_measurements + 1> m{};
};

// How many readings of s are in use (not masked).
inline int used_readings(const sounding& s)
{
    int used = 0;
    for (int i = 1; i <= s.n; ++i) used += s.m[static_cast<std::size_t>(i)].masked ? 0 : 1;
    return used;
}

// The layer model: NL layers, interface depths d[1..NL-1] (d[NL] stays 0 when
// NL <= 9), resistivities r[1..NL]; layer NL is the half-space.
struct layer_model {
    int nl = 0;
    std::array<float, max_layers> d{};      // d[1..9]
    std::array<float, max_layers + 1> r{};  // r[1..10]
    // The chargeabilities of the layers, m[1..NL] in m_unit, when the model
    // has them (has_m).
    bool has_m = false;
    ip_unit m_unit = ip_unit::mv_per_v;
    std::array<float, max_layers + 1> m{};
};

// Whether two layer models hold the same layers, depths and resistivities.
inline bool same_model(const layer_model& a, const layer_model& b)
{
    return a.nl == b.nl && a.d == b.d && a.r == b.r;
}
