// SPDX-License-Identifier: Apache-2.0
// The figure, drawn on any cairo surface: the log-log plot of the readings,
// the model's curve and the layer model, and beside or under it the
// caption, a legend and the layer table. Text is set in points (the body at
// the asked font size, nothing smaller), lines and markers likewise, so the
// figure reads the same at any size; nothing here knows the output format.
#pragma once

#include <cairo.h>

#include "figure_data.h"
#include "figure_layout.h"

void draw_figure(cairo_t* cr, const figure_data& f, const figure_layout& l);

// Frees the font caches that cairo and fontconfig keep for the figure's text,
// so a run ends with nothing left allocated (leak checkers look). No text
// may be drawn or surface be alive after it.
void release_font_caches();
