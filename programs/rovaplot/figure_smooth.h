// SPDX-License-Identifier: Apache-2.0
// The smooth model in the figure (rovafit --smooth-table): its thin layers
// as a line beside the layer model's staircase, its own apparent-resistivity
// curve beside the layer model's, and its depth of investigation as the
// veil's depth.
#pragma once

#include <cairo.h>

#include <string>

#include "figure_data.h"
#include "figure_geometry.h"
#include "smooth_table.h"

// The smooth model's curve (the double-precision twin of its thin layers,
// on the geometry of the readings) and its depth of investigation, into f.
void add_smooth_model(figure_data& f, const smooth_table& t);

// The smooth model's line and curve, dashed in their own colour, clipped to
// the plot.
void draw_smooth_model(cairo_t* cr, const figure_data& f, const figure_layout& l);

// Draws the legend symbol of the smooth model's line (curve false) or curve.
void smooth_legend_symbol(cairo_t* cr, const figure_layout& l, double x0, double x1, double cy,
                          bool curve);

// The caption's line on which model gives the misfit shown.
std::string smooth_caption_line(const figure_data& f);
