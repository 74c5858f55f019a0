// SPDX-License-Identifier: Apache-2.0
// Where the plot and the panel go: equal decades, the panel beside, under
// or split around the plot, whichever leaves the largest plot.
#include "figure_layout.h"

#include <algorithm>
#include <cmath>

#include "figure_parts.h"

using namespace figure_parts;

namespace {

// The plot in the room left..right, top..bottom: as large as equal decades
// allow, centred.
void place_plot(figure_layout& l, double left, double right, double top, double bottom)
{
    double decade = std::max(0.0, std::min((right - left) / (l.log_x1 - l.log_x0),
                                           (bottom - top) / (l.log_y1 - l.log_y0)));
    double w = decade * (l.log_x1 - l.log_x0), h = decade * (l.log_y1 - l.log_y0);
    l.left = left + (right - left - w) / 2;
    l.right = l.left + w;
    l.top = top + (bottom - top - h) / 2;
    l.bottom = l.top + h;
}

double decade_length(const figure_layout& l) { return (l.right - l.left) / (l.log_x1 - l.log_x0); }

}  // namespace

figure_layout layout_figure(const figure_data& f, double width, double height, double units_per_point,
                            double font_size)
{
    figure_layout l;
    l.width = width;
    l.height = height;
    l.scale = units_per_point;
    l.em = font_size * units_per_point;
    const double em = l.em, edge = margin * l.scale;
    l.log_x0 = std::log10(f.x.min);
    l.log_x1 = std::log10(f.x.max);
    l.log_y0 = std::log10(f.y.min);
    l.log_y1 = std::log10(f.y.max);
    measurer m;

    // The room the axes' numbers and titles take around the plot.
    const double room_left = edge + 2.4 * em + 0.9 * em + widest_y_label(m.cr, l) - 0.2 * em;
    const double room_top = edge + 2.1 * em;  // the title
    const double room_below = 3.3 * em;       // numbers and title of the x axis
    const double room_right = edge + 1.4 * em;  // half the last number

    const panel_size p = measure_panel(m.cr, f, l);
    const double table_w = p.table_width, table_h = p.table_height;
    const double legend_w = p.legend_width, legend_h = p.legend_height;
    auto caption_in = [&](double w) { return caption_lines(m.cr, f, l, w); };
    const double gap = 1.2 * em;

    // Beside: the plot, then a column of caption, legend and table, the two
    // centred together in the width, at the top.
    figure_layout beside = l;
    {
        double column = std::max(table_w, legend_w);
        beside.caption_lines = caption_in(column);
        double column_h = beside.caption_lines.size() * line_step * em + 0.6 * em + legend_h + 0.8 * em + table_h;
        place_plot(beside, room_left, width - room_right - gap - column, room_top, height - room_below - edge);
        double spare = (width - room_right - gap - column) - beside.right;
        beside.left += spare / 2, beside.right += spare / 2;
        beside.bottom -= beside.top - room_top;
        beside.top = room_top;
        beside.panel_left = beside.right + gap + room_right - edge;
        beside.panel_right = beside.panel_left + column;
        beside.table_left = beside.panel_left;
        beside.panel_top = beside.top + 0.8 * em;
        beside.fits = decade_length(beside) > 0 && beside.panel_top + column_h <= height - edge + 0.8 * em &&
                      beside.panel_right <= width - edge + 1e-9;
    }

    // Split: the table beside the plot, the caption and the legend under it.
    figure_layout split = l;
    {
        double text_w = width - 2 * edge - gap - table_w;
        split.caption_lines = caption_in(text_w);
        double text_h = split.caption_lines.size() * line_step * em + 0.6 * em + legend_h;
        place_plot(split, room_left, width - room_right - gap - table_w, room_top,
                   height - room_below - text_h - edge - 0.4 * em);
        split.bottom -= split.top - room_top;
        split.top = room_top;
        split.table_left = width - edge - table_w;
        split.table_top = split.top + 0.8 * em;
        split.panel_left = edge + 0.2 * em;
        split.panel_right = split.panel_left + text_w;
        split.panel_top = split.bottom + room_below + 1.0 * em;
        split.fits = decade_length(split) > 0 && legend_w <= text_w && split.table_top + table_h <= height - edge + 0.8 * em &&
                     split.panel_top - em + text_h <= height - edge + 1e-9 && split.right + room_right <= split.table_left;
    }

    // Below: the plot at the top, under its axis the caption and legend at
    // the left and the table at the right, or all in one column when the two
    // do not go side by side.
    figure_layout below = l;
    below.panel_below = true;
    {
        double full = width - 2 * edge;
        bool side_by_side = legend_w + gap + table_w <= full;
        double text_w = side_by_side ? full - gap - table_w : full;
        below.caption_lines = caption_in(std::max(text_w, legend_w));
        double text_h = below.caption_lines.size() * line_step * em + 0.6 * em + legend_h;
        double panel_h = side_by_side ? std::max(text_h, table_h) : text_h + 0.8 * em + table_h;
        place_plot(below, room_left, width - room_right, room_top, height - room_below - panel_h - edge - 0.4 * em);
        // The plot keeps its place at the top; the room it leaves goes below all.
        below.bottom -= below.top - room_top;
        below.top = room_top;
        below.panel_left = edge + 0.2 * em;
        below.panel_right = below.panel_left + text_w;
        below.panel_top = below.bottom + room_below + 1.0 * em;
        if (side_by_side) {
            below.table_left = width - edge - table_w;
            below.table_top = below.panel_top;
        }
        below.fits = decade_length(below) > 0 && below.panel_top - em + panel_h <= height - edge + 1e-9;
    }

    // The largest plot of those whose text fits; of none fits, the largest.
    const figure_layout* best = &beside;
    for (const figure_layout* c : {&below, &split})
        if (c->fits > best->fits || (c->fits == best->fits && decade_length(*c) > decade_length(*best))) best = c;
    return *best;
}
