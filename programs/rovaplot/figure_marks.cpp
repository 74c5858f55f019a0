// SPDX-License-Identifier: Apache-2.0
#include <cmath>

#include "figure_parts.h"

namespace figure_parts {

void observed_marker(cairo_t* cr, const figure_layout& l, double x, double y, int shape, bool faint)
{
    const double r = observed_radius * l.scale;
    cairo_new_sub_path(cr);
    // Open shapes of about the circle's area: circle, square, diamond,
    // triangle up, triangle down, then again.
    switch (shape % 5) {
    case 0: cairo_arc(cr, x, y, r, 0, 2 * M_PI); break;
    case 1: cairo_rectangle(cr, x - 0.89 * r, y - 0.89 * r, 1.78 * r, 1.78 * r); break;
    case 2:
        cairo_move_to(cr, x, y - 1.25 * r);
        cairo_line_to(cr, x + 1.25 * r, y);
        cairo_line_to(cr, x, y + 1.25 * r);
        cairo_line_to(cr, x - 1.25 * r, y);
        cairo_close_path(cr);
        break;
    default: {
        const double d = shape % 5 == 3 ? -1 : 1;  // the tip up or down
        cairo_move_to(cr, x, y + d * 1.35 * r);
        cairo_line_to(cr, x + 1.17 * r, y - d * 0.68 * r);
        cairo_line_to(cr, x - 1.17 * r, y - d * 0.68 * r);
        cairo_close_path(cr);
    }
    }
    set(cr, white);
    cairo_fill_preserve(cr);
    set(cr, faint ? faint_grey : black);
    cairo_set_line_width(cr, observed_line * l.scale);
    cairo_stroke(cr);
}

void masked_marker(cairo_t* cr, const figure_layout& l, double x, double y)
{
    double h = masked_half * l.scale;
    set(cr, black);
    cairo_set_line_width(cr, observed_line * l.scale * 1.3);
    cairo_move_to(cr, x - h, y - h);
    cairo_line_to(cr, x + h, y + h);
    cairo_move_to(cr, x - h, y + h);
    cairo_line_to(cr, x + h, y - h);
    cairo_stroke(cr);
}

void calculated_marker(cairo_t* cr, const figure_layout& l, double x, double y)
{
    double h = calculated_side * l.scale / 2;
    set(cr, black);
    cairo_rectangle(cr, x - h, y - h, 2 * h, 2 * h);
    cairo_fill(cr);
}

// Both ends are surface positions, already mapped; y grows downward, so the low value normally has
// the larger y.
void error_bar(cairo_t* cr, const figure_layout& l, double x, double y_low, double y_high)
{
    double c = error_cap * l.scale;
    set(cr, black);
    cairo_set_line_width(cr, 0.5 * l.scale);
    cairo_move_to(cr, x, y_low);
    cairo_line_to(cr, x, y_high);
    cairo_move_to(cr, x - c, y_low);
    cairo_line_to(cr, x + c, y_low);
    cairo_move_to(cr, x - c, y_high);
    cairo_line_to(cr, x + c, y_high);
    cairo_stroke(cr);
}

// The tip is at (x, y) and (dx, dy) is the unit direction it points in. With (0, -1) the base's
// middle falls at (x, y + a) and its corners a / 2 to either side, so the triangle points up.
void triangle(cairo_t* cr, const figure_layout& l, double x, double y, double dx, double dy)
{
    double a = bound_side * l.scale;
    double bx = x - dx * a, by = y - dy * a;  // the middle of the base
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, bx - dy * a / 2, by + dx * a / 2);
    cairo_line_to(cr, bx + dy * a / 2, by - dx * a / 2);
    cairo_close_path(cr);
    set(cr, black);
    cairo_fill(cr);
}

void hatch_lines(cairo_t* cr, const figure_layout& l, double x0, double y0, double x1, double y1)
{
    cairo_save(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    set(cr, hatch);
    cairo_set_line_width(cr, 0.35 * l.scale);
    const double step = 3.2 * l.scale, h = y1 - y0;
    // Starts one height left of the area, since each line climbs h while moving h to the right.
    // For a height of 50 the first line meets the top edge exactly at x0; the clip cuts off what
    // lies outside.
    for (double x = x0 - h; x < x1; x += step) {
        cairo_move_to(cr, x, y1);
        cairo_line_to(cr, x + h, y0);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace figure_parts
