// SPDX-License-Identifier: Apache-2.0
#include "figure_smooth.h"

#include <cmath>

#include "figure_parts.h"

using namespace figure_parts;

namespace {

constexpr colour smooth_colour{0.80, 0.33, 0.05};  // dark orange, apart from the model's blue
constexpr double smooth_width = 1.0;
const double smooth_dash[] = {3.0, 1.6};  // points

void dashed(cairo_t* cr, const figure_layout& l, double width)
{
    set(cr, smooth_colour);
    cairo_set_line_width(cr, width * l.scale);
    const double dash[] = {smooth_dash[0] * l.scale, smooth_dash[1] * l.scale};
    cairo_set_dash(cr, dash, 2, 0);
}

}  // namespace

void draw_smooth_model(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    if (!f.has_smooth || f.smooth.top.empty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, l.left, l.top, l.right - l.left, l.bottom - l.top);
    cairo_clip(cr);
    dashed(cr, l, curve_width);
    for (const auto& piece : f.smooth_curve)
        for (std::size_t k = 0; k < piece.size(); ++k) {
            const double x = map_x(l, piece[k].x), y = map_y(l, piece[k].rho);
            if (k == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
    cairo_stroke(cr);
    // The thin layers as a staircase from beyond the left edge to beyond the
    // right one, as the layer model's.
    dashed(cr, l, smooth_width);
    const std::vector<double>& top = f.smooth.top;
    double y = map_y(l, std::pow(10.0, f.smooth.log_rho[0]));
    cairo_move_to(cr, l.left - 10 * l.scale, y);
    for (std::size_t k = 1; k < top.size(); ++k) {
        const double x = map_x(l, top[k]);
        cairo_line_to(cr, x, y);
        y = map_y(l, std::pow(10.0, f.smooth.log_rho[k]));
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, l.right + 10 * l.scale, y);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void smooth_legend_symbol(cairo_t* cr, const figure_layout& l, double x0, double x1, double cy,
                          bool curve)
{
    cairo_save(cr);
    dashed(cr, l, curve ? curve_width : smooth_width);
    cairo_move_to(cr, x0, cy);
    cairo_line_to(cr, x1, cy);
    cairo_stroke(cr);
    cairo_restore(cr);
}
