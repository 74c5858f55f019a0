// SPDX-License-Identifier: Apache-2.0
#include "chargeability_section.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "colour_map.h"
#include "file_error.h"

namespace {

void set_map_colour(cairo_t* cr, double t)
{
    const map_colour c = colour_at(t);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

double fraction_of(const chargeability_scale& scale, double m)
{
    return (m - scale.low) / (scale.high - scale.low);
}

void stroke_line(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

double block_bottom(const section_layout& l, const section_data& d, const section_station& s, std::size_t i)
{
    if (i + 1 == s.table.layers.size()) return l.section_bottom;
    return std::min(l.section_bottom, section_y(l, d, s, s.table.layers[i].bottom));
}

// One station's blocks: the value's colour across the column, the range's
// ends in strips of a fifth of its width at its sides.
void station_blocks(cairo_t* cr, const section_data& d, const section_layout& l, const section_station& s,
                    const chargeability_scale& scale, double x, double half)
{
    const double strip = 0.4 * half;
    for (std::size_t i = 0; i < s.table.layers.size(); ++i) {
        const table_layer& layer = s.table.layers[i];
        const double y0 = section_y(l, d, s, layer.top);
        const double y1 = block_bottom(l, d, s, i);
        if (y1 <= y0) continue;
        if (s.table.has_ip && layer.has_chargeability)
            set_map_colour(cr, fraction_of(scale, layer.chargeability));
        else
            cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        cairo_rectangle(cr, x - half, y0, 2 * half, y1 - y0);
        cairo_fill(cr);
        if (!s.table.has_ip || !layer.has_chargeability_range) continue;
        set_map_colour(cr, fraction_of(scale, layer.chargeability_low));
        cairo_rectangle(cr, x - half, y0, strip, y1 - y0);
        cairo_fill(cr);
        set_map_colour(cr, fraction_of(scale, layer.chargeability_high));
        cairo_rectangle(cr, x + half - strip, y0, strip, y1 - y0);
        cairo_fill(cr);
    }
}

void station_edges(cairo_t* cr, const section_data& d, const section_layout& l, const section_station& s,
                   double x, double half, double thin)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, thin);
    const double top = section_y(l, d, s, 0);
    cairo_rectangle(cr, x - half, top, 2 * half, l.section_bottom - top);
    cairo_stroke(cr);
    for (std::size_t i = 0; i + 1 < s.table.layers.size(); ++i) {
        const double y = section_y(l, d, s, s.table.layers[i].bottom);
        if (y < l.section_bottom) stroke_line(cr, x - half, y, x + half, y);
    }
}

// Each interface joined to the same interface of the next station of as
// many layers.
void joined_interfaces(cairo_t* cr, const section_data& d, const section_layout& l, double half, double thin)
{
    cairo_set_line_width(cr, 1.5 * thin);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (std::size_t i = 1; i < d.stations.size(); ++i) {
        const section_station& a = d.stations[i - 1];
        const section_station& b = d.stations[i];
        if (a.table.layers.size() != b.table.layers.size()) continue;
        for (std::size_t k = 0; k + 1 < a.table.layers.size(); ++k)
            stroke_line(cr, section_x(l, d, a.table.position) + half, section_y(l, d, a, a.table.layers[k].bottom),
                        section_x(l, d, b.table.position) - half, section_y(l, d, b, b.table.layers[k].bottom));
    }
}

}  // namespace

bool has_chargeabilities(const section_data& d)
{
    return std::any_of(d.stations.begin(), d.stations.end(),
                       [](const section_station& s) { return s.table.has_ip; });
}

chargeability_scale make_chargeability_scale(const section_data& d, const std::string& table, bool given,
                                             double low, double high)
{
    chargeability_scale scale;
    double largest = 0;
    for (const section_station& s : d.stations) {
        if (!s.table.has_ip) continue;
        if (scale.unit.empty()) scale.unit = s.table.ip_unit;
        if (s.table.ip_unit != scale.unit)
            throw_file_error(table, "station " + s.table.name + " has chargeabilities in " + s.table.ip_unit +
                                        ", another station in " + scale.unit +
                                        "; one section takes one unit");
        for (const table_layer& l : s.table.layers)
            if (l.has_chargeability) largest = std::max(largest, l.chargeability);
        for (const section_reading& r : s.readings)
            if (r.has_ma && !r.masked) largest = std::max(largest, r.ma);
    }
    if (given) {
        scale.low = low;
        scale.high = high;
        return scale;
    }
    if (!(largest > 0)) largest = 1;
    const std::vector<double> ticks = linear_ticks(0, largest);
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : largest;
    scale.low = 0;
    scale.high = std::ceil(largest / step - 1e-9) * step;
    return scale;
}

section_quantity chargeability_quantity(const chargeability_scale& scale)
{
    section_quantity q;
    q.bar_label = "chargeability (" + scale.unit + ")";
    q.ticks = linear_ticks(scale.low, scale.high);
    q.fraction = [scale](double m) { return fraction_of(scale, m); };
    q.pseudo_label = "observed apparent chargeability";
    q.reading_value = [](const section_reading& r, double& v) {
        v = r.ma;
        return r.has_ma && !r.masked;
    };
    q.misfit_label = "IP RMS";
    q.station_misfit = [](const section_station& s) {
        if (!s.table.has_ip) return std::string("-");
        char text[32];
        std::snprintf(text, sizeof text, "%.2g", s.table.ip_rms);
        return std::string(text);
    };
    return q;
}

void draw_chargeability_columns(cairo_t* cr, const section_data& d, const section_layout& l,
                                const chargeability_scale& scale)
{
    const double half = column_half_width(l, d);
    const double thin = std::max(0.06 * l.em, 1.0);  // never below a pixel of a PNG
    for (const section_station& s : d.stations) {
        const double x = section_x(l, d, s.table.position);
        station_blocks(cr, d, l, s, scale, x, half);
        station_veil(cr, d, l, s, x, half, thin);
        station_edges(cr, d, l, s, x, half, thin);
    }
    joined_interfaces(cr, d, l, half, thin);
}

void draw_chargeability_section(cairo_t* cr, const section_data& d, const section_layout& l,
                                const chargeability_scale& scale)
{
    draw_section(cr, d, l, [&](cairo_t* c) { draw_chargeability_columns(c, d, l, scale); },
                 chargeability_quantity(scale));
    // What the strips are, right of the stations' names over the colour bar.
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 0.85 * l.em);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, l.right + 0.8 * l.em, l.section_top - 1.8 * l.em);
    cairo_show_text(cr, "side strips: range");
    cairo_move_to(cr, l.right + 0.8 * l.em, l.section_top - 0.5 * l.em);
    cairo_show_text(cr, "low | high");
}
