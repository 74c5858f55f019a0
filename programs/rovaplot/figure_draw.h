// The figure, drawn on any cairo surface: the log-log plot of the readings,
// the model's curve and the layer model, and beside or under it the
// caption, a legend and the layer table. Text is set in points (the body at
// the asked font size, nothing smaller), lines and markers likewise, so the
// figure reads the same at any size; nothing here knows the output format.
#pragma once

#include <cairo.h>

#include <array>
#include <string>
#include <vector>

#include "figure_data.h"

struct figure_layout {
    double width = 0, height = 0;
    double scale = 1;                                 // the surface's units in one point
    double em = 9;                                    // the body text's size in those units
    double left = 0, top = 0, right = 0, bottom = 0;  // the plot area
    bool panel_below = false;                         // the panel under the plot, not beside it
    bool fits = true;                                 // the plot and the whole panel fit the picture
    double panel_left = 0, panel_right = 0;           // the caption and the legend
    double panel_top = 0;
    double table_left = 0, table_top = 0;             // the layer table; table_top 0: after the legend
    std::array<double, 4> table_edge{};               // right edges of its columns from table_left
    std::vector<std::string> caption_lines;           // the caption wrapped to the panel
    double log_x0 = 0, log_x1 = 1, log_y0 = 0, log_y1 = 1;  // the axes' ranges, log10
};

// Where the plot and the panel go in a picture of width x height surface
// units, units_per_point of them a point, with body text of font_size
// points: one decade is as long on both axes, and the panel (caption,
// legend, layer table) goes beside the plot or under it, whichever leaves
// the larger plot.
figure_layout layout_figure(const figure_data& f, double width, double height,
                            double units_per_point = 1, double font_size = 9);

// A distance or depth (m) and a resistivity (ohm-m) on the plot.
double map_x(const figure_layout& l, double x);
double map_y(const figure_layout& l, double rho);

void draw_figure(cairo_t* cr, const figure_data& f, const figure_layout& l);

// Frees the font caches that cairo and fontconfig keep for the figure's text,
// so a run ends with nothing left allocated (leak checkers look). No text
// may be drawn or surface be alive after it.
void release_font_caches();
