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
};

// Builds the map; "" or why the held values cannot be kept within the ranges.
std::string make_parameter_map(const settings& set, const layer_model& start,
                               const held_parameters& held, parameter_map& map);

// The model (in double precision) of solver values: r[1..nl], d[1..nl-1].
struct model_values {
    std::array<double, max_layers + 1> r{};
    std::array<double, max_layers + 1> d{};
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
