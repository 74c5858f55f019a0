// SPDX-License-Identifier: Apache-2.0
// The posterior of each station on the section (rovaplot --section
// --median): the station's posterior table that rovaprofile --posterior
// writes beside its report (STATION.posterior.tsv) read, and its column
// drawn as the median resistivity of each depth cell, veiled by the width of
// its 5-95 % band, with the probability of an interface as dark marks.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

struct posterior_cell {
    double top = 0, bottom = 0;  // m
    double p5 = 0, p50 = 0, p95 = 0;  // ohm-m
    double interface = 0;        // probability
};

// The cells of a posterior table (its first part, up to the empty line).
// Throws file_error naming the file and the line that does not read.
std::vector<posterior_cell> read_posterior_table(const std::string& name);

// The posterior table beside a report ("B-14.crd": "B-14.posterior.tsv").
std::string posterior_table_beside(const std::string& report);

// How much of a cell is veiled: 0 for a band of no width, up to 0.85 for
// one of two decades or more.
double veil_of(const posterior_cell& c);

// One station's column of cells between x - half and x + half: y_of maps a
// depth onto the picture (bottom the section's lowest y), colour sets the
// colour of a resistivity. The first cell reaches up to the surface.
void draw_posterior_column(cairo_t* cr, const std::vector<posterior_cell>& cells, double x,
                           double half, double bottom, double line_width,
                           const std::function<double(double)>& y_of,
                           const std::function<void(double)>& colour);
