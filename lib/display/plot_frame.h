// SPDX-License-Identifier: Apache-2.0
// The log-log plot frame: the mapping of distances and resistivities to world
// units, the logarithmic axes with their ticks and the numbers at their ends.
#pragma once

#include <string>
#include <vector>

// The plot area in world units; its four sides are the axes.
constexpr float plot_left = 50, plot_right = 496, plot_bottom = 20, plot_top = 340;

// Distances and depths run from xmin to xmax, resistivities from ymin to ymax,
// both logarithmic; xscale and yscale are world units per decade. The ranges
// must satisfy 0 < min < max; nothing here tests them.
struct plot_mapping {
    float xmin = 1, xmax = 10, ymin = 1, ymax = 10;
    float xscale = 0, yscale = 0, inv_xscale = 0, inv_yscale = 0;
};
plot_mapping make_plot_mapping(float xmin, float xmax, float ymin, float ymax);
float plot_x(const plot_mapping& m, float v);  // a spacing or depth
float plot_y(const plot_mapping& m, float r);  // a resistivity
// The inverse, for the pointer: the depth D and resistivity P at a world point.
float depth_at(const plot_mapping& m, float px);
float resistivity_at(const plot_mapping& m, float py);

// One tick of a logarithmic axis: the value mantissa x 10^decade at the
// distance offset from the start of the axis.
struct axis_tick {
    int decade = 0, mantissa = 0;
    float offset = 0;
};
// The ticks of an axis of the given length over vmin to vmax: mantissas 1 to 9
// of each decade, from the first whole mantissa above vmin to the last one not
// above vmax.
std::vector<axis_tick> log_axis_ticks(float vmin, float vmax, float length);

// An axis from (x1, y1) to (x2, y2), horizontal or vertical, vmin at the start
// and vmax at the end; its ticks are 3 units long toward y1 - 3 dir
// (horizontal) or x1 + 3 dir (vertical). Any other axis brings the coordinate
// error box and draws nothing.
void draw_log_axis(float x1, float x2, float y1, float y2, float vmin, float vmax, float dir);

// The number at an axis end, in the current font and text colours. kind 1: a
// horizontal axis, below it when side is 1, else above; kind 2: a vertical
// axis, left of it when side is -1, else right. A value of 1.0E9 or more
// brings the value error box and draws nothing.
void draw_axis_label(float x, float y, float value, float height, float side, int kind);

// The text that draw_axis_label draws: "\" + the number + "\", blank-padded to
// 11 characters (one more when the number needs a width of 10). Empty for a
// value of 1.0E9 or more.
std::string axis_label_field(float value);
