// SPDX-License-Identifier: Apache-2.0
// What the figure shows, worked out from a report: the calculated values,
// the model's curve, the axis ranges, the marks and the texts. Nothing here
// draws.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "model_curve.h"
#include "plot_options.h"
#include "posterior_view.h"
#include "ranges_table.h"
#include "report_read.h"
#include "smooth_table.h"

// Whether a value of the model stands at a bound of the fit that made it.
enum class at_bound { no, low, high };

// What the sounding data file says of where the sounding is from: its
// title (line 2, before the count) and its note lines (3 to 5), blanks
// trimmed, empty ones left out.
struct sounding_caption {
    std::string title;
    std::vector<std::string> notes;
};

// A segment of a sounding shifted by a fit (the readings of one MN/2): its
// factor (the report's values are the observations times it), the marker
// shape of its readings, and whether it is the reference (factor 1).
struct shift_segment {
    float inner = 0;   // MN/2 (m)
    float factor = 1;
    int shape = 0;
    bool reference = false;
};

struct figure_data {
    array_kind array_type{};
    bool wenner = false;      // every reading has MN/2 = AB/2 / 3
    double x_factor = 1;      // plotted x = the reading's distance times this (a = AB/2 / 1.5)
    layer_model model;
    sounding snd;  // the report's readings, their calculated values filled in
    std::vector<std::vector<curve_point_xy>> curve;  // x already the plotted x
    bool has_ranges = false;
    model_ranges ranges;
    std::array<at_bound, max_layers + 1> r_bound{};  // r_bound[1..nl]
    std::array<at_bound, max_layers> d_bound{};      // d_bound[1..nl-1]
    double depth_of_investigation = 0;               // m; 0: none
    // With a smooth model (rovafit --smooth-table): its table, its curve, and
    // the depth of investigation from its index rather than the fixed
    // fraction of the spread.
    bool has_smooth = false;
    smooth_table smooth;
    std::vector<std::vector<curve_point_xy>> smooth_curve;
    bool investigation_from_index = false;
    axis_range x, y;  // the axes, always given
    std::string title, array_name, x_title, misfit;
    std::string x_model_title = "depth (m)";
    std::string y_title = "apparent resistivity (ohm-m)", y_model_title = "resistivity (ohm-m)";
    std::vector<std::string> caption;  // the caption's lines, first the sounding's own
    int used = 0, masked = 0, with_error = 0;  // readings in the misfit, masked, with an error
    // The segments, ascending MN/2, when any reading of the report is shifted;
    // empty otherwise.
    std::vector<shift_segment> segments;
    bool has_posterior = false;  // --posterior: the earths of rovafit --posterior drawn
    posterior_view posterior;
};

// The marker shape of reading m (its segment's; 0 without shifts).
int marker_shape(const figure_data& f, const measurement& m);

// Where reading m is drawn on the x axis: its distance (dipole-dipole the
// plotting distance, half way between the outer and inner distance) times
// x_factor.
double plotted_x(const figure_data& f, const measurement& m);

// The calculated values come from the report's model through the forward
// model, as the report computed them. The misfit is the report's, named by
// the method that gives it from those values. ranges, caption and smooth may
// be null.
figure_data make_figure_data(const report_contents& report, const plot_options& options,
                             const model_ranges* ranges,
                             const sounding_caption* caption = nullptr,
                             const smooth_table* smooth = nullptr);

// The depth below which the sounding does not see: the largest over the
// readings in use of the median depth of investigation over a uniform
// earth, a fixed fraction of the array's length for each array.
double investigation_depth(array_kind array_type, const sounding& s);

// Whole decades around lo..hi (0 < lo <= hi), at least one decade wide.
axis_range decade_range(double lo, double hi);

// lo..hi (0 < lo <= hi) with margin decades beyond either end, widened
// about its middle to one decade when narrower.
axis_range margin_range(double lo, double hi, double margin);

// A depth or resistivity for the table: "0.500", "2.50", "12.0", "120", "1500".
std::string short_number(double v);
