// SPDX-License-Identifier: Apache-2.0
// The posterior on the figure's plot, in the staircase's place: the density
// of resistivity against depth in grey (the darkest the likeliest
// resistivity of each depth), the 5-95 % band as two lines, the interface
// probability as bars standing on the depth axis, the band of the earths'
// calculated values at the readings, and the layer-count probabilities in
// an inset.
#pragma once

#include <cairo.h>

#include "figure_data.h"
#include "figure_geometry.h"

// Under the readings' markers, within the plot's clip.
void draw_posterior(cairo_t* cr, const figure_data& f, const figure_layout& l);

// The inset of the layer counts, over everything, in a corner of the plot
// the legend leaves free (the upper right first).
void draw_count_inset(cairo_t* cr, const figure_data& f, const figure_layout& l);
