// SPDX-License-Identifier: Apache-2.0
// The posterior as the figure shows it, worked out from the earths rovafit
// --posterior kept (its --samples file): the density of resistivity against
// depth on a grid over the plot's axes, the 5-95 % band and the interface
// probability per depth column, the layer-count probabilities, and the band
// of the earths' calculated values at the readings. Nothing here draws.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "types.h"

struct posterior_view {
    int columns = 0, rows = 0;     // the grid: depth columns over the x axis, resistivity rows over the y axis
    double log_x0 = 0, log_x1 = 1, log_y0 = 0, log_y1 = 1;  // its extent, log10
    std::vector<float> density;    // column by column, bottom row first, each column's largest 1
    std::vector<double> p5, p95;   // per column, ohm-m
    std::vector<double> interface; // per column, the share of earths with an interface in it
    std::array<double, max_layers + 1> count_probability{};
    int most_probable = 0;
    int earths = 0;
    // The 5 and 95 % of the earths' calculated values at each plotted
    // distance of the readings, in increasing distance.
    std::vector<double> curve_x, curve_low, curve_high;
};

// The earths of a samples file: the header line "chain step layers misfit
// noise r1 d1 ...", then one earth a line. A line that does not read is
// refused with the file's name and the line's number (file_error).
std::vector<layer_model> read_posterior_samples(const std::string& name);

// The view of earths over the axes log10 x0..x1 (depth, m) and y0..y1
// (resistivity), with the calculated values at the readings of snd (array
// type, plotted x of each reading given).
posterior_view make_posterior_view(const std::vector<layer_model>& earths, double log_x0,
                                   double log_x1, double log_y0, double log_y1, array_kind array_type,
                                   const sounding& snd, const std::vector<double>& plotted,
                                   int columns = 160, int rows = 120);
