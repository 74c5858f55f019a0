// SPDX-License-Identifier: Apache-2.0
// The layout of a figure: where the plot and the panel go.
#pragma once

#include "figure_data.h"
#include "figure_geometry.h"

// Where the plot and the panel go in a picture of width x height surface
// units, units_per_point of them a point, with body text of font_size
// points: one decade is as long on both axes, and the panel (caption,
// legend, layer table) goes beside the plot, under it, or the table beside
// and the rest under it, whichever leaves the largest plot that holds all
// the text (fits false when none does).
figure_layout layout_figure(const figure_data& f, double width, double height,
                            double units_per_point = 1, double font_size = 9);

// The body size of a picture of width x height points when --font-size is
// not given: body (9 pt) at the default 16 x 12 cm and larger, smaller for
// a smaller picture, down to 7 pt, which leaves its plot more room.
double body_size_for(double width_points, double height_points, double body);
