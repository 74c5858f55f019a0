// SPDX-License-Identifier: Apache-2.0
// Where the parts of a figure stand on its surface: the plot area, the
// panel, the table's columns and the axes' ranges, and the mapping of
// values onto the plot.
#pragma once

#include <array>
#include <cmath>
#include <string>
#include <vector>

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
    // The parts drawn: a part that does not fit beside a plot of a fair
    // share of the picture is left out (named in left_out, for a warning);
    // the plot never is.
    bool caption_shown = true, legend_shown = true, table_shown = true;
    bool table_ranges_shown = true;  // the ranges' lines of the table
    int table_columns = 4;           // 3: the compact table, without the thickness
    // The legend in a corner of the plot where it covers no reading, curve
    // or step: its box.
    bool legend_inside = false;
    int legend_columns = 1;  // inside the plot, a tall legend may take two
    double legend_left = 0, legend_top = 0, legend_right = 0, legend_bottom = 0;
    std::vector<std::string> left_out;
    // The title as drawn: its size in body sizes (smaller for a long one) and
    // its text, cut at a word with an ellipsis when even that is too long;
    // over the plot in one line, or beside a tall plot at the top of the
    // panel in lines of the panel's width (title_lines), from the baseline
    // title_y of the first.
    double title_size = 1.3;
    std::string title_text;
    bool title_cut = false;
    bool title_beside = false;
    std::vector<std::string> title_lines;
    double title_x = 0, title_y = 0;
    double log_x0 = 0, log_x1 = 1, log_y0 = 0, log_y1 = 1;  // the axes' ranges, log10
};

// A distance or depth (m) and a resistivity (ohm-m) on the plot.
inline double map_x(const figure_layout& l, double x)
{
    return l.left + (std::log10(x) - l.log_x0) / (l.log_x1 - l.log_x0) * (l.right - l.left);
}

inline double map_y(const figure_layout& l, double rho)
{
    return l.bottom - (std::log10(rho) - l.log_y0) / (l.log_y1 - l.log_y0) * (l.bottom - l.top);
}
