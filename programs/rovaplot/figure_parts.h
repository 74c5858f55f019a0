// SPDX-License-Identifier: Apache-2.0
// The pieces the figure is drawn from, shared by its plot, its panel and
// its layout: the looks (colours, widths and sizes), text in points, the
// markers, and the panel's parts with their sizes.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "figure_data.h"
#include "figure_geometry.h"

namespace figure_parts {

// --- looks: one place for every colour, width and size ------------------------
// Line widths and marker sizes are in points (times the layout's scale);
// text sizes are in body sizes (times the layout's em).

struct colour {
    double r, g, b;
};
constexpr colour black{0, 0, 0};
constexpr colour white{1, 1, 1};
constexpr colour grid_major{0.78, 0.78, 0.78};
constexpr colour grid_minor{0.91, 0.91, 0.91};
constexpr colour band{0.72, 0.72, 0.72};   // equivalence ranges, drawn half transparent
constexpr colour hatch{0.55, 0.55, 0.55};  // below the depth of investigation
constexpr colour model{0.10, 0.24, 0.58};  // the staircase: dark blue, dark grey in print
constexpr colour note{0.30, 0.30, 0.30};   // the ranges' line in the table
constexpr colour faint_grey{0.62, 0.62, 0.62};  // a shifted reading as measured

constexpr double title_size = 1.3;  // body sizes; every other text is the body
constexpr double curve_width = 0.7, model_width = 1.3, frame_width = 0.6;
constexpr double observed_radius = 2.3, observed_line = 0.6, calculated_side = 2.1;
constexpr double masked_half = 2.3, error_cap = 1.6, bound_side = 3.6;
constexpr double margin = 4;  // points of white around the figure
constexpr double line_step = 1.3;  // body sizes from one text line to the next
constexpr double legend_inset = 0.5;  // body sizes of white round the legend inside the plot

inline const char* const font_family = "DejaVu Sans";

inline void set(cairo_t* cr, colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// --- text -----------------------------------------------------------------------

enum class align { left, centre, right };

struct text_style {
    double size = 1;  // in body sizes
    bool bold = false, italic = false;
    colour c = black;
};

// s with every byte that is not part of a valid UTF-8 sequence replaced by
// U+FFFD, as cairo draws valid UTF-8 only (a title or a file name may be
// in another encoding).
std::string valid_utf8(const std::string& s);
// The body-relative size of t set on cr, metrics not rounded to the pixel grid.
void use_font(cairo_t* cr, const figure_layout& l, const text_style& t);
double text_width(cairo_t* cr, const figure_layout& l, const std::string& s, const text_style& t);
// The whole text (made valid UTF-8) when it fits room; else the longest
// start of it that ends at a word and fits with an ellipsis after it (a
// comma, colon or semicolon before the cut left out), or, when not even its
// first word fits, the longest start in whole UTF-8 characters that does.
std::string fitted_title(cairo_t* cr, const figure_layout& l, const std::string& text,
                         const text_style& t, double room);
// Text with its baseline at y, placed by `how` against x, turned by angle
// (radians, counter-clockwise) about that point.
void put_text(cairo_t* cr, const figure_layout& l, const std::string& s, double x, double y,
              const text_style& t, align how, double angle = 0);
// The words of s in lines no wider than width.
std::vector<std::string> wrap(cairo_t* cr, const figure_layout& l, const std::string& s,
                              const text_style& t, double width);

// A cairo context on a tiny surface, for measuring text before drawing.
struct measurer {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    measurer() = default;
    measurer(const measurer&) = delete;
    measurer& operator=(const measurer&) = delete;
    ~measurer()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};


// --- markers (figure_marks.cpp) -------------------------------------------------------

// An observed reading: an open circle, or for the segments of a shifted
// sounding an open shape of each segment's own (shape 0 the circle, then a
// square, a diamond and two triangles); faint: light grey, the reading as
// measured where a shift moved it.
void observed_marker(cairo_t* cr, const figure_layout& l, double x, double y, int shape = 0,
                     bool faint = false);
// A masked reading: a cross, no circle.
void masked_marker(cairo_t* cr, const figure_layout& l, double x, double y);
void calculated_marker(cairo_t* cr, const figure_layout& l, double x, double y);
// One standard deviation, observed / (1 + e) to observed * (1 + e), with caps.
void error_bar(cairo_t* cr, const figure_layout& l, double x, double y_low, double y_high);
// A filled triangle with its tip at (x, y), pointing by (dx, dy) (a unit step).
void triangle(cairo_t* cr, const figure_layout& l, double x, double y, double dx, double dy);
// Thin diagonal lines over the rectangle, the hatch of the depths beyond
// the depth of investigation.
void hatch_lines(cairo_t* cr, const figure_layout& l, double x0, double y0, double x1, double y1);

// --- the axes (figure_draw.cpp) ---------------------------------------------------

// The widest number of the y axis.
double widest_y_label(cairo_t* cr, const figure_layout& l);

// --- the panel (figure_panel.cpp) -------------------------------------------------

struct panel_size {
    double table_width = 0, table_height = 0, legend_width = 0, legend_height = 0;
    int legend_entries = 0;
};

// The sizes of the legend (its entries, without the box of a legend inside
// the plot) and the table (as l shows it: compact, with or without its
// ranges) in l's units; fills l.table_edge.
panel_size measure_panel(cairo_t* cr, const figure_data& f, figure_layout& l);
// The caption's lines wrapped to width.
std::vector<std::string> caption_lines(cairo_t* cr, const figure_data& f, const figure_layout& l, double width);
// Each draws from the baseline y of its first line; the first two return
// the y after their last line.
double draw_caption(cairo_t* cr, const figure_layout& l, double y);
double draw_legend(cairo_t* cr, const figure_data& f, const figure_layout& l, double y);
void draw_table(cairo_t* cr, const figure_data& f, const figure_layout& l, double y);

}  // namespace figure_parts
