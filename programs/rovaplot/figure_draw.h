// The figure, drawn on any cairo surface: the log-log plot of the readings,
// the model's curve and the layer model, and beside it the misfit, a legend
// and the layer table. Sizes are in the surface's units (pixels or points)
// and scale with the picture; nothing here knows the output format.
#pragma once

#include <cairo.h>

#include "figure_data.h"

struct figure_layout {
    double width = 0, height = 0;
    double scale = 1;                             // 1 at 800 x 600
    double left = 0, top = 0, right = 0, bottom = 0;  // the plot area
    bool panel_below = false;                     // the panel under the plot, not beside it
    double panel_left = 0, panel_right = 0;       // the misfit and the legend
    double panel_top = 0;
    double table_left = 0, table_top = 0;         // the layer table; table_top 0: after the legend
    double log_x0 = 0, log_x1 = 1, log_y0 = 0, log_y1 = 1;  // the axes' ranges, log10
};

// Where the plot and the panel go in a picture of width x height: one decade
// is as long on both axes, and the panel (misfit, legend, layer table) goes
// beside the plot or under it, whichever leaves the larger plot.
figure_layout layout_figure(const figure_data& f, double width, double height);

// A distance or depth (m) and an apparent resistivity (ohm-m) on the plot.
double map_x(const figure_layout& l, double x);
double map_y(const figure_layout& l, double rho);

void draw_figure(cairo_t* cr, const figure_data& f, const figure_layout& l);

// Frees the font caches that cairo and fontconfig keep for the figure's text,
// so a run ends with nothing left allocated (leak checkers look). No text
// may be drawn or surface be alive after it.
void release_font_caches();
