// SPDX-License-Identifier: Apache-2.0
// The smooth model drawn in the figure (rovafit --smooth-table; its curve
// and depth of investigation are the figure data's): its thin layers as a
// line beside the layer model's staircase, its own apparent-resistivity
// curve beside the layer model's.
#pragma once

#include <cairo.h>

#include "figure_data.h"
#include "figure_geometry.h"
#include "smooth_table.h"

// The smooth model's line and curve, dashed in their own colour, clipped to
// the plot.
void draw_smooth_model(cairo_t* cr, const figure_data& f, const figure_layout& l);

// Draws the legend symbol of the smooth model's line (curve false) or curve.
void smooth_legend_symbol(cairo_t* cr, const figure_layout& l, double x0, double x1, double cy,
                          bool curve);
