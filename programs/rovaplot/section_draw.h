// SPDX-License-Identifier: Apache-2.0
// The geoelectric section on any cairo surface: above, each station's layer
// model as a column of blocks under the station's position, coloured by log
// resistivity, the interfaces joined from station to station, the names and
// misfits of the stations on top and what lies below the depth of
// investigation shaded; below, the pseudo-section of the observed apparent
// resistivities (position against log AB/2) in the same colours; the colour
// bar beside them. Sizes are in the surface's units.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

#include "section_data.h"

struct section_layout {
    double width = 0, height = 0;
    double em = 9;  // the body text's size in surface units
    double left = 0, right = 0;             // the panels' sides
    double section_top = 0, section_bottom = 0;
    double pseudo_top = 0, pseudo_bottom = 0;
    bool misfit = false;                    // a third panel: the misfit of each reading
    double misfit_top = 0, misfit_bottom = 0;
    double bar_left = 0, bar_right = 0;     // the colour bar, as high as the section
    std::string title;
    bool names_turned = false;  // station names written upwards (too wide side by side)
    bool values = false;        // each block's resistivity written in it where it fits
    bool pseudo = true;         // the pseudo-section panel; without readings the section takes its room
};

// The layout of a picture width x height with text of font_points points,
// units_per_point units each; misfit adds the panel of the misfits.
section_layout layout_section(const section_data& d, double width, double height,
                              double units_per_point, double font_points, const std::string& title,
                              bool misfit = false, bool values = false);

// A position along the line (m) on the picture.
double section_x(const section_layout& l, const section_data& d, double position);
// A depth below station s (m) on the section panel.
double section_y(const section_layout& l, const section_data& d, const section_station& s,
                 double depth);
// A distance (AB/2, m) on a panel of the readings from top to bottom (the
// pseudo-section, the misfits), on the log scale of the profile's distances.
double distance_y(const section_data& d, double top, double bottom, double distance);
// Half the width of a station's column on the picture.
double column_half_width(const section_layout& l, const section_data& d);

// Below station s's depth of investigation, in its column at x of half width
// half: a white veil and a dashed line at the depth (nothing without one).
void station_veil(cairo_t* cr, const section_data& d, const section_layout& l, const section_station& s,
                  double x, double half, double thin);

void draw_section(cairo_t* cr, const section_data& d, const section_layout& l);

// The same with the section panel's content drawn by `content` (clipped to
// the panel) instead of the layer models' blocks.
using section_content_fn = std::function<void(cairo_t*)>;
void draw_section(cairo_t* cr, const section_data& d, const section_layout& l,
                  const section_content_fn& content);

// What the colours of a section stand for: the colour bar's label and
// labelled values, where a value falls on the colour map (0..1), the
// pseudo-section's value of a reading (false: none, drawn grey), and the
// misfit written over each station with its label.
struct section_quantity {
    std::string bar_label;
    std::vector<double> ticks;
    std::function<double(double)> fraction;
    std::string pseudo_label;
    std::function<bool(const section_reading&, double&)> reading_value;
    std::string misfit_label;
    std::function<std::string(const section_station&)> station_misfit;
};

// The ticks of a linear axis from a to b: steps of 1, 2 or 5 times a power
// of ten, about six of them.
std::vector<double> linear_ticks(double a, double b);

// The resistivities of d on its log scale, as draw_section colours them.
section_quantity resistivity_quantity(const section_data& d);

// The section with its blocks drawn by content and coloured as quantity
// says; the panel of the misfits, which is the resistivities', is left out.
void draw_section(cairo_t* cr, const section_data& d, const section_layout& l,
                  const section_content_fn& content, const section_quantity& quantity);
