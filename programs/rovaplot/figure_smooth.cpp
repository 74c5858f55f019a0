// SPDX-License-Identifier: Apache-2.0
#include "figure_smooth.h"

#include <cmath>
#include <cstdio>

#include "figure_parts.h"
#include "forward_twin.h"
#include "model_curve.h"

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

void add_smooth_model(figure_data& f, const smooth_table& t)
{
    f.has_smooth = true;
    f.smooth = t;
    if (t.top.size() >= 2 && static_cast<int>(t.top.size()) <= max_twin_layers) {
        twin_model tm;
        tm.nlayer = static_cast<int>(t.top.size());
        for (std::size_t k = 0; k < t.top.size(); ++k) {
            tm.rho[k + 1] = std::pow(10.0, t.log_rho[k]);
            if (k + 1 < t.top.size()) tm.thk[k + 1] = t.top[k + 1] - t.top[k];
        }
        const array_kind type = f.array_type;
        f.smooth_curve = model_curve([&](const measurement& g) { return twin_rho(tm, type, g); },
                                     type, f.snd);
        for (auto& piece : f.smooth_curve)
            for (curve_point_xy& p : piece) p.x = p.plot_x * f.x_factor;
    }
    // The veil from the index: where it passes the cut-off, and none when
    // it stays below it down to the half-space (the readings see the whole
    // model drawn).
    if (!t.index.empty()) {
        f.investigation_from_index = true;
        f.depth_of_investigation = t.index_passes ? t.investigation_depth : 0;
    }
}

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

std::string smooth_caption_line(const figure_data& f)
{
    char text[200];
    std::snprintf(text, sizeof text,
                  "the misfit is the layer model's; the smooth model (%zu thin layers): RMS %.2f %%, "
                  "chi-square per reading %.2f",
                  f.smooth.top.size(), f.smooth.rms, f.smooth.chi_square);
    return text;
}
