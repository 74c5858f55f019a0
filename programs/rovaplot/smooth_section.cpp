// SPDX-License-Identifier: Apache-2.0
#include "smooth_section.h"

#include <algorithm>
#include <cmath>

#include "colour_map.h"

namespace {

// The middle of thin layer k in log depth; the first (top 0) and the
// half-space take the ratio of their neighbours.
double middle_of(const smooth_section_station& s, std::size_t k)
{
    const std::size_t n = s.top.size();
    const double ratio = n > 2 ? s.top[2] / s.top[1] : 2.0;
    if (k == 0) return s.top[1] / std::sqrt(ratio);
    if (k + 1 == n) return s.top[k] * std::sqrt(ratio);
    return std::sqrt(s.top[k] * s.top[k + 1]);
}

// The depth below which station s is veiled (infinite: nowhere).
double veil_of(const smooth_section_station& s)
{
    return s.has_investigation ? s.investigation_depth : HUGE_VAL;
}

}  // namespace

double smooth_log_rho_at(const smooth_section_station& s, double depth)
{
    const std::size_t n = s.top.size();
    if (n == 1 || depth <= middle_of(s, 0)) return s.log_rho.front();
    for (std::size_t k = 1; k < n; ++k) {
        const double m = middle_of(s, k);
        if (depth <= m) {
            const double m0 = middle_of(s, k - 1);
            const double t = std::log(depth / m0) / std::log(m / m0);
            return s.log_rho[k - 1] + t * (s.log_rho[k] - s.log_rho[k - 1]);
        }
    }
    return s.log_rho.back();
}

smooth_section read_smooth_section_data(const std::string& name, const section_scale& scale)
{
    smooth_section out;
    out.stations = read_smooth_section(name);
    double view = 0;
    for (const smooth_section_station& s : out.stations)
        view = std::max(view, s.has_investigation ? 1.5 * s.investigation_depth : s.top.back());
    std::vector<section_station> columns;
    for (const smooth_section_station& s : out.stations) {
        section_station c;
        c.table.name = s.name;
        c.table.position = s.position;
        c.table.has_elevation = s.has_elevation;
        c.table.elevation = s.elevation;
        c.table.rms = s.rms;
        // The thin layers down to the view, the last one as the half-space.
        for (std::size_t k = 0; k < s.top.size() && s.top[k] < view; ++k) {
            table_layer l;
            l.top = s.top[k];
            l.bottom = k + 1 < s.top.size() ? s.top[k + 1] : 0;
            l.resistivity = std::pow(10.0, s.log_rho[k]);
            c.table.layers.push_back(l);
        }
        if (!c.table.layers.empty()) c.table.layers.back().bottom = 0;
        c.investigation = s.has_investigation ? s.investigation_depth : 0;
        columns.push_back(c);
    }
    out.data = make_section_data(columns, scale);
    return out;
}

void draw_smooth_image(cairo_t* cr, const smooth_section& s, const section_layout& l)
{
    const section_data& d = s.data;
    const double width = l.right - l.left, height = l.section_bottom - l.section_top;
    // Pixels of the image per unit of the surface: the surface's own for a
    // PNG of a fair size, finer for small or vector surfaces.
    const double k = width >= 600 ? 1.0 : 2.0;
    const int w = std::max(1, static_cast<int>(std::ceil(width * k)));
    const int h = std::max(1, static_cast<int>(std::ceil(height * k)));
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_surface_flush(image);
    unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    const std::vector<smooth_section_station>& st = s.stations;
    for (int px = 0; px < w; ++px) {
        const double x = l.left + (px + 0.5) / k;
        const double position = d.x0 + (x - l.left) / width * (d.x1 - d.x0);
        // The stations either side and the share of the right one.
        std::size_t right = 0;
        while (right < st.size() && st[right].position < position) ++right;
        const std::size_t a = right == 0 ? 0 : right - 1, b = std::min(right, st.size() - 1);
        const double t = a == b ? 0.0 : (position - st[a].position) / (st[b].position - st[a].position);
        const double surface = d.elevations ? (1 - t) * st[a].elevation + t * st[b].elevation : 0.0;
        const double veil = std::min(veil_of(st[a]), veil_of(st[b])) == HUGE_VAL
                                ? HUGE_VAL
                                : (1 - t) * std::min(veil_of(st[a]), 1e9) + t * std::min(veil_of(st[b]), 1e9);
        for (int py = 0; py < h; ++py) {
            const double y = (py + 0.5) / k;
            const double f = y / height;
            // The inverse of the section's depth axis (section_y).
            const double depth =
                d.log_depth ? std::pow(10.0, std::log10(d.log_depth_top) +
                                                 f * (std::log10(d.bottom) - std::log10(d.log_depth_top)))
                : d.elevations ? surface - (d.top - f * (d.top - d.bottom))
                               : d.top + f * (d.bottom - d.top);
            auto* pixel = reinterpret_cast<std::uint32_t*>(data + py * stride) + px;
            if (depth < 0) {
                *pixel = 0;  // above the ground: nothing
                continue;
            }
            const double lr = (1 - t) * smooth_log_rho_at(st[a], depth) + t * smooth_log_rho_at(st[b], depth);
            map_colour c = colour_at((lr - d.log_rho0) / (d.log_rho1 - d.log_rho0));
            if (depth > veil) c = {0.4 * c.r + 0.6, 0.4 * c.g + 0.6, 0.4 * c.b + 0.6};
            auto byte = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            *pixel = 0xff000000u | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
        }
    }
    cairo_surface_mark_dirty(image);
    cairo_save(cr);
    cairo_rectangle(cr, l.left, l.section_top, width, height);
    cairo_clip(cr);
    cairo_translate(cr, l.left, l.section_top);
    cairo_scale(cr, 1 / k, 1 / k);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);

    // The depth of investigation, dashed from station to station.
    cairo_save(cr);
    cairo_rectangle(cr, l.left, l.section_top, width, height);
    cairo_clip(cr);
    const double dash[] = {0.4 * l.em, 0.3 * l.em};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, std::max(0.06 * l.em, 1.0));
    bool drawing = false;
    for (std::size_t i = 0; i < st.size(); ++i) {
        if (!st[i].has_investigation) {
            drawing = false;
            continue;
        }
        const double x = section_x(l, d, st[i].position);
        const double y = section_y(l, d, d.stations[i], st[i].investigation_depth);
        if (drawing) cairo_line_to(cr, x, y);
        else cairo_move_to(cr, x, y);
        drawing = true;
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}
