// SPDX-License-Identifier: Apache-2.0
#include "figure_draw.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "figure_parts.h"
#include "figure_smooth.h"
#include "posterior_draw.h"

using namespace figure_parts;

namespace {

// --- axes -------------------------------------------------------------------------

// k * 10^e for every k = 1..9 and decade e whose value lies on the axis.
template <class F>
void each_tick(double log0, double log1, F f)
{
    for (int e = static_cast<int>(std::floor(log0)) - 1; e <= static_cast<int>(std::ceil(log1)); ++e)
        for (int k = 1; k <= 9; ++k) {
            double v = std::log10(k) + e;
            if (v >= log0 - 1e-9 && v <= log1 + 1e-9) f(std::pow(10.0, v), k == 1, e);
        }
}

// k * 10^e written plainly ("0.02", "1", "500") from 0.001 to 900000, else as
// "2e7".
std::string tick_text(int k, int e)
{
    std::string digit(1, static_cast<char>('0' + k));
    if (e >= 0 && e <= 5) return digit + std::string(static_cast<std::size_t>(e), '0');
    if (e < 0 && e >= -3) return "0." + std::string(static_cast<std::size_t>(-e - 1), '0') + digit;
    return digit + "e" + std::to_string(e);
}

// The numbered ticks of an axis: the decades, or on an axis that holds fewer
// than two of them also 2 and 5 times a decade, or every tick.
template <class F>
void each_label(double log0, double log1, F f)
{
    auto count = [&](std::initializer_list<int> ks) {
        int n = 0;
        for (int e = static_cast<int>(std::floor(log0)) - 1; e <= static_cast<int>(std::ceil(log1)); ++e)
            for (int k : ks) {
                double v = std::log10(k) + e;
                n += v >= log0 - 1e-9 && v <= log1 + 1e-9;
            }
        return n;
    };
    int level = count({1}) >= 2 ? 0 : count({1, 2, 5}) >= 2 ? 1 : 2;
    for (int e = static_cast<int>(std::floor(log0)) - 1; e <= static_cast<int>(std::ceil(log1)); ++e)
        for (int k = 1; k <= 9; ++k) {
            bool numbered = k == 1 || (level == 1 && (k == 2 || k == 5)) || level == 2;
            double v = std::log10(k) + e;
            if (numbered && v >= log0 - 1e-9 && v <= log1 + 1e-9) f(std::pow(10.0, v), tick_text(k, e));
        }
}

void draw_grid(cairo_t* cr, const figure_layout& l)
{
    auto lines = [&](bool major) {
        set(cr, major ? grid_major : grid_minor);
        cairo_set_line_width(cr, (major ? 0.4 : 0.3) * l.scale);
        each_tick(l.log_x0, l.log_x1, [&](double v, bool is_major, int) {
            if (is_major != major) return;
            cairo_move_to(cr, map_x(l, v), l.top);
            cairo_line_to(cr, map_x(l, v), l.bottom);
        });
        each_tick(l.log_y0, l.log_y1, [&](double v, bool is_major, int) {
            if (is_major != major) return;
            cairo_move_to(cr, l.left, map_y(l, v));
            cairo_line_to(cr, l.right, map_y(l, v));
        });
        cairo_stroke(cr);
    };
    lines(false);
    lines(true);
}

// An axis title of two parts: what the readings are, in black, and what
// the layer model is, in the staircase's colour, centred on (x, y).
void axis_title(cairo_t* cr, const figure_layout& l, const std::string& data, const std::string& model_part,
                double x, double y, double angle)
{
    const text_style t{}, m{1, false, false, model};
    const std::string gap = "   \u00b7   ";
    double wd = text_width(cr, l, data, t), wg = text_width(cr, l, gap, t);
    double wm = text_width(cr, l, model_part, m), start = -(wd + wg + wm) / 2;
    double c = std::cos(angle), sn = std::sin(angle);
    auto at = [&](double along, const std::string& s, const text_style& style) {
        put_text(cr, l, s, x + along * c, y - along * sn, style, align::left, angle);
    };
    at(start, data, t);
    at(start + wd, gap, t);
    at(start + wd + wg, model_part, m);
}

void draw_axes(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const double s = l.scale, em = l.em;
    set(cr, black);
    cairo_set_line_width(cr, frame_width * s);
    cairo_rectangle(cr, l.left, l.top, l.right - l.left, l.bottom - l.top);
    cairo_stroke(cr);

    // Ticks inward on all four sides: decades long, the others short.
    cairo_set_line_width(cr, 0.5 * s);
    each_tick(l.log_x0, l.log_x1, [&](double v, bool major, int) {
        double len = (major ? 3.6 : 1.8) * s, x = map_x(l, v);
        cairo_move_to(cr, x, l.bottom);
        cairo_line_to(cr, x, l.bottom - len);
        cairo_move_to(cr, x, l.top);
        cairo_line_to(cr, x, l.top + len);
    });
    each_tick(l.log_y0, l.log_y1, [&](double v, bool major, int) {
        double len = (major ? 3.6 : 1.8) * s, y = map_y(l, v);
        cairo_move_to(cr, l.left, y);
        cairo_line_to(cr, l.left + len, y);
        cairo_move_to(cr, l.right, y);
        cairo_line_to(cr, l.right - len, y);
    });
    cairo_stroke(cr);

    const text_style numbers{};
    each_label(l.log_x0, l.log_x1, [&](double v, const std::string& text) {
        put_text(cr, l, text, map_x(l, v), l.bottom + 1.3 * em, numbers, align::centre);
    });
    each_label(l.log_y0, l.log_y1, [&](double v, const std::string& text) {
        put_text(cr, l, text, l.left - 0.45 * em, map_y(l, v) + 0.36 * em, numbers, align::right);
    });
    axis_title(cr, l, f.x_title, f.x_model_title, (l.left + l.right) / 2, l.bottom + 2.75 * em, 0);
    // The y axis's two titles on two lines, the readings' outside.
    double y_mid = (l.top + l.bottom) / 2, y_x = l.left - widest_y_label(cr, l) - 0.9 * em;
    put_text(cr, l, f.y_model_title, y_x, y_mid, text_style{1, false, false, model}, align::centre, M_PI / 2);
    put_text(cr, l, f.y_title, y_x - 1.2 * em, y_mid, text_style{}, align::centre, M_PI / 2);
}

// --- what the plot shows -----------------------------------------------------------

// The equivalence ranges: for each layer its resistivity range over its
// depths, for each interface its depth range between the two resistivities.
void draw_bands(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    if (!f.has_ranges) return;
    const layer_model& m = f.model;
    auto depth = [&](int i) {  // bottom of layer i on the plot; the plot's edges beyond
        if (i <= 0) return l.left;
        if (i >= m.nl) return l.right;
        return map_x(l, m.d[static_cast<std::size_t>(i)]);
    };
    cairo_save(cr);
    cairo_set_source_rgba(cr, band.r, band.g, band.b, 0.6);
    for (int i = 1; i <= m.nl; ++i) {
        const table_range& r = f.ranges.r[static_cast<std::size_t>(i)];
        if (r.high > r.low) {
            double y0 = map_y(l, r.high), y1 = map_y(l, r.low);
            cairo_rectangle(cr, depth(i - 1), y0, depth(i) - depth(i - 1), y1 - y0);
        }
        if (i < m.nl) {
            const table_range& d = f.ranges.d[static_cast<std::size_t>(i)];
            if (d.high > d.low) {
                float ra = m.r[static_cast<std::size_t>(i)], rb = m.r[static_cast<std::size_t>(i + 1)];
                double y0 = map_y(l, std::max(ra, rb)), y1 = map_y(l, std::min(ra, rb));
                double x0 = map_x(l, d.low), x1 = map_x(l, d.high);
                cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            }
        }
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

// Below the depth of investigation: thin diagonal lines from that depth to
// the plot's right edge, so it prints apart from the grey ranges.
void draw_investigation(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    double doi = f.depth_of_investigation;
    if (!(doi > 0) || std::log10(doi) >= l.log_x1) return;
    double x0 = std::max(l.left, map_x(l, doi));
    hatch_lines(cr, l, x0, l.top, l.right, l.bottom);
    cairo_save(cr);
    set(cr, hatch);
    cairo_set_line_width(cr, 0.6 * l.scale);
    cairo_move_to(cr, x0, l.top);
    cairo_line_to(cr, x0, l.bottom);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void curve_path(cairo_t* cr, const figure_layout& l, const std::vector<curve_point_xy>& piece)
{
    for (std::size_t k = 0; k < piece.size(); ++k) {
        double x = map_x(l, piece[k].x), y = map_y(l, piece[k].rho);
        if (k == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
}

// The bottom of layer i on the plot; the plot's edges beyond the model.
double layer_bottom(const figure_data& f, const figure_layout& l, int i)
{
    if (i <= 0) return l.left;
    if (i >= f.model.nl) return l.right;
    return map_x(l, f.model.d[static_cast<std::size_t>(i)]);
}

void staircase_path(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const layer_model& m = f.model;
    // From beyond the plot's left edge (depth 0 is far left on a log axis)
    // to beyond its right edge; the plot is clipped.
    double x = l.left - 10 * l.scale;
    double y = map_y(l, m.r[1]);
    cairo_move_to(cr, x, y);
    for (int i = 1; i < m.nl; ++i) {
        x = map_x(l, m.d[static_cast<std::size_t>(i)]);
        cairo_line_to(cr, x, y);
        y = map_y(l, m.r[static_cast<std::size_t>(i + 1)]);
        cairo_line_to(cr, x, y);
    }
    cairo_line_to(cr, l.right + 10 * l.scale, y);
}

// A value at a bound of the fit: a triangle that points to the bound, over
// or under the middle of a resistivity's step, beside the middle of a
// depth's riser.
void draw_bound_marks(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const layer_model& m = f.model;
    const double gap = 1.2 * l.scale;
    for (int i = 1; i <= m.nl; ++i) {
        at_bound b = f.r_bound[static_cast<std::size_t>(i)];
        if (b == at_bound::no) continue;
        double x0 = std::max(l.left, layer_bottom(f, l, i - 1)), x1 = std::min(l.right, layer_bottom(f, l, i));
        double x = (x0 + x1) / 2, y = map_y(l, m.r[static_cast<std::size_t>(i)]);
        if (b == at_bound::high) triangle(cr, l, x, y - gap - bound_side * l.scale, 0, -1);
        else triangle(cr, l, x, y + gap + bound_side * l.scale, 0, 1);
    }
    for (int i = 1; i < m.nl; ++i) {
        at_bound b = f.d_bound[static_cast<std::size_t>(i)];
        if (b == at_bound::no) continue;
        double x = map_x(l, m.d[static_cast<std::size_t>(i)]);
        double y = (map_y(l, m.r[static_cast<std::size_t>(i)]) + map_y(l, m.r[static_cast<std::size_t>(i + 1)])) / 2;
        if (b == at_bound::high) triangle(cr, l, x + gap + bound_side * l.scale, y, 1, 0);
        else triangle(cr, l, x - gap - bound_side * l.scale, y, -1, 0);
    }
}

void draw_plot(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const double s = l.scale;
    cairo_save(cr);
    cairo_rectangle(cr, l.left, l.top, l.right - l.left, l.bottom - l.top);
    cairo_clip(cr);
    draw_grid(cr, l);
    draw_investigation(cr, f, l);
    draw_bands(cr, f, l);

    set(cr, black);
    cairo_set_line_width(cr, curve_width * s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto& piece : f.curve) curve_path(cr, l, piece);
    cairo_stroke(cr);

    if (f.has_posterior) {
        draw_posterior(cr, f, l);
    } else {
        cairo_set_source_rgb(cr, model.r, model.g, model.b);
        cairo_set_line_width(cr, model_width * s);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        staircase_path(cr, f, l);
        cairo_stroke(cr);
        draw_bound_marks(cr, f, l);
    }
    draw_smooth_model(cr, f, l);

    // Error bars are cut at the frame.
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        if (m.error > 0)
            error_bar(cr, l, map_x(l, plotted_x(f, m)), map_y(l, m.observed / (1 + m.error)),
                      map_y(l, m.observed * (1 + m.error)));
    }
    cairo_restore(cr);

    // Markers are drawn whole, also on the frame, but only inside the axes.
    auto inside = [&](double x, double rho) {
        const double e = 1e-6;
        double lx = std::log10(x), ly = std::log10(rho);
        return lx >= l.log_x0 - e && lx <= l.log_x1 + e && ly >= l.log_y0 - e && ly <= l.log_y1 + e;
    };
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        double x = plotted_x(f, m);
        if (inside(x, m.calculated)) calculated_marker(cr, l, map_x(l, x), map_y(l, m.calculated));
    }
    // A shifted reading as measured, faint, under the rest.
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        double x = plotted_x(f, m), measured = m.shift > 0 ? m.observed / m.shift : m.observed;
        if (m.shift > 0 && m.shift != 1 && inside(x, measured))
            observed_marker(cr, l, map_x(l, x), map_y(l, measured), marker_shape(f, m), true);
    }
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        double x = plotted_x(f, m);
        if (!inside(x, m.observed)) continue;
        if (m.masked) masked_marker(cr, l, map_x(l, x), map_y(l, m.observed));
        else observed_marker(cr, l, map_x(l, x), map_y(l, m.observed), marker_shape(f, m));
    }
    draw_count_inset(cr, f, l);
}

// The title over the plot or beside it, as the layout fitted it.
void draw_title(cairo_t* cr, const figure_layout& l)
{
    double y = l.title_y;
    for (const std::string& line : l.title_lines) {
        put_text(cr, l, line, l.title_x, y, text_style{l.title_size, true}, align::left);
        y += 1.2 * l.title_size * l.em;
    }
}


}  // namespace

double figure_parts::widest_y_label(cairo_t* cr, const figure_layout& l)
{
    double widest = 0;
    each_label(l.log_y0, l.log_y1, [&](double, const std::string& text) {
        widest = std::max(widest, text_width(cr, l, text, text_style{}));
    });
    return widest;
}

void draw_figure(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    set(cr, white);
    cairo_paint(cr);
    draw_plot(cr, f, l);
    draw_axes(cr, f, l);
    draw_title(cr, l);

    double y = l.panel_top;
    bool above = false;  // text drawn in the panel over the table
    if (l.caption_shown && !l.caption_lines.empty()) {
        y = draw_caption(cr, l, y);
        above = true;
    }
    if (l.legend_shown && l.legend_inside) draw_legend(cr, f, l, 0);
    else if (l.legend_shown) {
        y = draw_legend(cr, f, l, above ? y + 0.6 * l.em : y);
        above = true;
    }
    if (l.table_shown) draw_table(cr, f, l, l.table_top > 0 ? l.table_top : above ? y + 0.8 * l.em : y);
}

void release_font_caches()
{
    cairo_debug_reset_static_data();
    FcFini();
}
