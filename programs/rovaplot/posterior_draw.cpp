// SPDX-License-Identifier: Apache-2.0
#include "posterior_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "figure_parts.h"

using namespace figure_parts;

namespace {

std::size_t at(int i) { return static_cast<std::size_t>(i); }

constexpr colour density_ink{0.15, 0.15, 0.15};
constexpr double interface_height = 0.16;  // of the plot's height, for the likeliest column

void draw_density(cairo_t* cr, const posterior_view& v, const figure_layout& l)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, v.columns, v.rows);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int c = 0; c < v.columns; ++c)
        for (int r = 0; r < v.rows; ++r) {
            // premultiplied grey, the alpha from the density (row 0 at the bottom)
            const double a = 0.85 * std::sqrt(v.density[at(c * v.rows + r)]);
            const auto byte = [](double x) { return static_cast<std::uint32_t>(std::lround(255 * x)); };
            const std::uint32_t pixel = byte(a) << 24 | byte(a * density_ink.r) << 16 |
                                        byte(a * density_ink.g) << 8 | byte(a * density_ink.b);
            auto* row = reinterpret_cast<std::uint32_t*>(data + (v.rows - 1 - r) * stride);
            row[c] = pixel;
        }
    cairo_surface_mark_dirty(image);
    const double x0 = map_x(l, std::pow(10.0, v.log_x0)), x1 = map_x(l, std::pow(10.0, v.log_x1));
    const double y0 = map_y(l, std::pow(10.0, v.log_y1)), y1 = map_y(l, std::pow(10.0, v.log_y0));
    cairo_save(cr);
    cairo_translate(cr, x0, y0);
    cairo_scale(cr, (x1 - x0) / v.columns, (y1 - y0) / v.rows);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
}

// The 5 and 95 % lines, dashed in the staircase's colour.
void draw_band(cairo_t* cr, const posterior_view& v, const figure_layout& l)
{
    const double cell = (v.log_x1 - v.log_x0) / v.columns;
    cairo_save(cr);
    cairo_set_source_rgb(cr, model.r, model.g, model.b);
    cairo_set_line_width(cr, 0.9 * l.scale);
    const double dash[] = {3 * l.scale, 1.8 * l.scale};
    cairo_set_dash(cr, dash, 2, 0);
    for (const std::vector<double>* line : {&v.p5, &v.p95}) {
        for (int c = 0; c < v.columns; ++c) {
            const double x = map_x(l, std::pow(10.0, v.log_x0 + (c + 0.5) * cell));
            const double y = map_y(l, (*line)[at(c)]);
            if (c == 0) cairo_move_to(cr, x, y);
            else cairo_line_to(cr, x, y);
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Bars standing on the depth axis, the likeliest column interface_height of
// the plot high.
void draw_interfaces(cairo_t* cr, const posterior_view& v, const figure_layout& l)
{
    const double top = *std::max_element(v.interface.begin(), v.interface.end());
    if (!(top > 0)) return;
    const double cell = (v.log_x1 - v.log_x0) / v.columns;
    const double full = interface_height * (l.bottom - l.top);
    cairo_save(cr);
    cairo_set_source_rgba(cr, model.r, model.g, model.b, 0.55);
    for (int c = 0; c < v.columns; ++c) {
        const double x0 = map_x(l, std::pow(10.0, v.log_x0 + c * cell));
        const double x1 = map_x(l, std::pow(10.0, v.log_x0 + (c + 1) * cell));
        const double h = full * v.interface[at(c)] / top;
        cairo_rectangle(cr, x0, l.bottom - h, x1 - x0, h);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

// The band of calculated values: a light region between the 5 and 95 % at
// the readings' distances.
void draw_curve_band(cairo_t* cr, const posterior_view& v, const figure_layout& l)
{
    if (v.curve_x.size() < 2) return;
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.85, 0.45, 0.10, 0.35);
    for (std::size_t i = 0; i < v.curve_x.size(); ++i) {
        const double x = map_x(l, v.curve_x[i]), y = map_y(l, v.curve_high[i]);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    for (std::size_t i = v.curve_x.size(); i-- > 0;)
        cairo_line_to(cr, map_x(l, v.curve_x[i]), map_y(l, v.curve_low[i]));
    cairo_close_path(cr);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void draw_posterior(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    if (!f.has_posterior) return;
    const posterior_view& v = f.posterior;
    draw_density(cr, v, l);
    draw_interfaces(cr, v, l);
    draw_curve_band(cr, v, l);
    draw_band(cr, v, l);
}

void draw_count_inset(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    if (!f.has_posterior) return;
    const posterior_view& v = f.posterior;
    int first = max_layers, last = min_layers;
    for (int nl = min_layers; nl <= max_layers; ++nl)
        if (v.count_probability[at(nl)] > 0) {
            first = std::min(first, nl);
            last = std::max(last, nl);
        }
    if (first > last) return;
    const double em = l.em, bar = 0.9 * em, gap = 0.25 * em;
    const double width = (last - first + 1) * (bar + gap) + gap, height = 5.5 * em;
    // the first corner of the plot the legend does not take: upper right,
    // upper left, lower left, lower right
    const double pad = 0.6 * em;
    const double corners[4][2] = {{l.right - width - pad, l.top + pad},
                                  {l.left + pad, l.top + pad},
                                  {l.left + pad, l.bottom - height - pad},
                                  {l.right - width - pad, l.bottom - height - pad}};
    double x0 = corners[0][0], y0 = corners[0][1];
    for (const auto& c : corners) {
        const bool covered = l.legend_inside && c[0] < l.legend_right && c[0] + width > l.legend_left &&
                             c[1] < l.legend_bottom && c[1] + height > l.legend_top;
        if (covered) continue;
        x0 = c[0];
        y0 = c[1];
        break;
    }
    cairo_save(cr);
    set(cr, white);
    cairo_rectangle(cr, x0, y0, width, height);
    cairo_fill_preserve(cr);
    set(cr, black);
    cairo_set_line_width(cr, 0.5 * l.scale);
    cairo_stroke(cr);
    const text_style small{1};
    put_text(cr, l, "layers", x0 + width / 2, y0 + 1.05 * em, small, align::centre);
    const double base = y0 + height - 1.4 * em, full = height - 3.0 * em;
    double top = 0;
    for (int nl = first; nl <= last; ++nl) top = std::max(top, v.count_probability[at(nl)]);
    for (int nl = first; nl <= last; ++nl) {
        const double x = x0 + gap + (nl - first) * (bar + gap);
        const double h = full * v.count_probability[at(nl)] / top;
        if (nl == v.most_probable) set(cr, model);
        else set(cr, band);
        cairo_rectangle(cr, x, base - h, bar, h);
        cairo_fill(cr);
        set(cr, black);
        put_text(cr, l, std::to_string(nl), x + bar / 2, base + 1.05 * em, small, align::centre);
    }
    cairo_restore(cr);
}
