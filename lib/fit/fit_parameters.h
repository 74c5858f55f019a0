// SPDX-License-Identifier: Apache-2.0
// The parameters of a layer model as the fit sees them: the resistivities
// r1..rN and the interface depths d1..dN-1, named so in options and tables;
// which of them are held; and the map from the layer model to the values the
// solver moves (natural logs) and back.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "types.h"

// The box a fit keeps to, in ohm-m and m: every resistivity within
// [rho_low, rho_high], every interface depth within [depth_low,
// depth_high]. A 0 takes the form's range instead (resistivity or distance),
// which is what the fitting window can draw.
struct fit_bounds {
    double rho_low = 0, rho_high = 0;
    double depth_low = 0, depth_high = 0;
};

// The settings with their ranges replaced by the box where it gives one:
// what the parameter map and the start values read.
settings bounded_settings(const settings& set, const fit_bounds& bounds);

// Held parameters: r[i] the resistivity of layer i, d[k] the depth of
// interface k, t[k] the thickness of layer k (k < NL), 1-based.
struct held_parameters {
    std::array<bool, max_layers + 1> r{};
    std::array<bool, max_layers + 1> d{};
    std::array<bool, max_layers + 1> t{};
};

// Reads a list such as "r2,d3,t1" for a model of nl layers into held (adding
// to what it holds). Returns "" or why it cannot: an unknown name, a layer or
// interface the model does not have.
std::string parse_held_list(const std::string& list, int nl, held_parameters& held);

// The names of the parameters of an nl-layer model: r1..rnl, d1..dnl-1.
std::vector<std::string> parameter_names(int nl);

// One parameter of the table: its value in the fitted model and whether it
// was held (directly or through held thicknesses).
struct fit_parameter {
    std::string name;
    double value = 0;
    bool held = false;
    bool at_bound = false;  // free, but ended within 1 % of a bound of the fit's box
    bool at_high = false;   // when at_bound: the high bound (else the low one)
};

// The solver's view of an nl-layer model: value j < nl is log r[j+1]; then
// one value per interface whose depth is not held, the log of the thickness
// of the layer above it (d[k] - d[k-1], the surface being depth 0). A held
// depth stays where it is and the layer above it takes up what is left.
// Held thicknesses are held values; a held depth whose thickness is held too
// holds the depth above it.
struct parameter_map {
    int nl = 0;
    std::array<bool, max_layers + 1> depth_held{};   // per interface
    std::array<double, max_layers + 1> held_depth{};  // its depth (m)
    std::array<int, max_layers + 1> value_of{};       // solver value of interface k, or -1
    std::vector<bool> held;     // per solver value
    std::vector<double> lower;  // bounds of each solver value (log units)
    std::vector<double> upper;
    double xmin = 0, xmax = 0;  // every depth within [xmin, xmax]
    double min_thickness = 0;   // the least thickness a layer may take (m)
    // The readings, 1..n (element 0 unused; empty until add_readings): the
    // weight of each residual (0 for a masked reading) and the solver value
    // of the factor of its segment (-1: not shifted).
    std::vector<double> weight;
    std::vector<int> factor_of;
    int used = 0;               // readings with a weight above 0
    bool weighted = false;      // the weights come from the readings' errors
    double error_floor = 0;     // when weighted: the least relative error of a reading
    double reference_sd = 0;    // when weighted: the error (residual units) of weight 1
    int factors = 0;            // segment factors, the last solver values
    std::vector<float> factor_mn2;  // the MN/2 of each factor's segment
};

// A segment's factor stays within 1/greatest_segment_factor and
// greatest_segment_factor of the reference: wide enough for the offsets of
// real MN/2 segments (and for any segment of a sounding as the reference).
constexpr double greatest_segment_factor = 1000;

// How the readings' errors weight the fit. A reading's standard deviation
// is its relative error, never less than floor (a fraction: 0.03 is 3 %):
// the spread of a few repeats that agree by chance is far smaller than the
// error of a field reading, and would let the nearest readings outweigh
// all others. floor 0 takes the errors as they are; use false fits every
// reading alike whatever its error.
constexpr double default_error_floor = 0.03;
struct reading_weights {
    bool use = true;
    double floor = default_error_floor;
};

// Builds the map; "" or why the held values cannot be kept within the ranges.
std::string make_parameter_map(const settings& set, const layer_model& start,
                               const held_parameters& held, parameter_map& map);

// Which readings count and how: masked readings are left out; the others
// are weighted by their relative errors when some reading has one and
// weights.use (the readings without one taking the median of those given;
// each at least weights.floor), normalised so that the weights' squares
// average 1; with shift, each Schlumberger MN/2
// segment of two or more readings but the reference (MN/2 = reference_mn2,
// or 0: the segment of the most readings, the first of equals) gets a
// factor, in log units within ln greatest_segment_factor of 0. Returns ""
// or why not.
std::string add_readings(parameter_map& map, const settings& set, const sounding& snd,
                         bool shift, float reference_mn2,
                         const reading_weights& weights = {});

// The model (in double precision) of solver values: r[1..nl], d[1..nl-1],
// and the segment factors (natural logs of the factor multiplying the
// calculated values of a segment; empty: none, or all 0).
struct model_values {
    std::array<double, max_layers + 1> r{};
    std::array<double, max_layers + 1> d{};
    std::vector<double> factors;
};

// Solver values of a model (a free value outside its bounds is brought onto
// the nearest bound).
std::vector<double> to_values(const parameter_map& map, const model_values& model);
model_values model_values_of(const layer_model& model);
model_values from_values(const parameter_map& map, const double* values);

// A start model brought into the ranges: free resistivities onto the
// nearest end of the resistivity range, free depths into the distance range
// and at least twice map.min_thickness below the depth above and above the
// depth below; held values (and depths tied by held thicknesses) as they are.
model_values start_values(const parameter_map& map, const settings& set, const layer_model& start);

// True when the depths increase by at least map.min_thickness from layer to
// layer (the surface counting as depth 0) and stay within the distance range.
bool depths_usable(const parameter_map& map, const model_values& mv);

// The single-precision layer model of a model in double precision; held
// values are taken from start exactly.
layer_model to_layer_model(const model_values& mv, const layer_model& start,
                           const parameter_map& map, const held_parameters& held);

// The value of parameter p (0-based, in the order of parameter_names) of a
// model.
double parameter_value(const layer_model& model, int p);
