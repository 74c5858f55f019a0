// SPDX-License-Identifier: Apache-2.0
#include "section_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "colour_map.h"
#include "figure_parts.h"

namespace {

// Layout and drawing both go through use_font with this family; measuring with another would make
// the room reserved for names wrong.
const char* const font_family = "DejaVu Sans";

// Metric hinting is off so that advances are not rounded to whole pixels; widths measured on the
// small surface in layout_section then hold for the real one. cairo keeps its own copy of the
// options, so they can be destroyed at once.
void use_font(cairo_t* cr, double size, bool bold = false)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr, font_family, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

double text_width(cairo_t* cr, const std::string& s, double size)
{
    use_font(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, figure_parts::valid_utf8(s).c_str(), &e);
    return e.x_advance;
}

enum class align { left, centre, right };

// Text with its baseline at y, placed against x, turned by angle (radians,
// counter-clockwise) about that point; bytes that are not UTF-8 (a name from
// a file in another encoding) drawn as replacement characters, the names in
// the files left as they are.
void put_text(cairo_t* cr, const std::string& text, double x, double y, double size, align how,
              double angle = 0, bool bold = false, double grey = 0)
{
    const std::string s = figure_parts::valid_utf8(text);
    use_font(cr, size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    const double dx = how == align::left ? 0 : how == align::centre ? -e.x_advance / 2 : -e.x_advance;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -angle);
    cairo_move_to(cr, dx, 0);
    cairo_set_source_rgb(cr, grey, grey, grey);
    cairo_show_text(cr, s.c_str());
    cairo_restore(cr);
}

// Places rho on the logarithmic scale, 0 at log_rho0 and 1 at log_rho1. With a scale from 1.0 to
// 2.75, 100 ohm-m gives (2 - 1) / 1.75 = 0.57.
void set_colour(cairo_t* cr, const section_data& d, double rho)
{
    const double t = (std::log10(rho) - d.log_rho0) / (d.log_rho1 - d.log_rho0);
    const map_colour c = colour_at(t);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
}

// Six significant digits without trailing zeros, so tick values print as 0.5 or 200, and a million
// as 1e+06.
std::string plain(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// 1, 2 and 5 times the powers of ten within log10 range a..b (only the
// powers when the range spans more than two decades).
std::vector<double> log_ticks(double a, double b)
{
    std::vector<double> out;
    const bool dense = b - a <= 2;
    // Starts at or below the range and ends at or above it, and the test inside drops what falls
    // outside. For 1.0 to 2.75 the ticks are 10, 20, 50, 100, 200 and 500; 1000 and above are
    // dropped.
    for (int e = static_cast<int>(std::floor(a)); e <= static_cast<int>(std::ceil(b)); ++e)
        for (double m : {1.0, 2.0, 5.0}) {
            if (!dense && m != 1.0) continue;
            const double v = m * std::pow(10.0, e);
            if (std::log10(v) >= a - 1e-9 && std::log10(v) <= b + 1e-9) out.push_back(v);
        }
    return out;
}

// Strokes with the colour, width and dash now set on cr, so the caller must set them first.
void line(cairo_t* cr, double x0, double y0, double x1, double y1)
{
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
}

}  // namespace

void station_veil(cairo_t* cr, const section_data& d, const section_layout& l, const section_station& s,
                  double x, double half, double thin)
{
    if (!(s.investigation > 0)) return;
    const double yi = section_y(l, d, s, s.investigation);
    if (yi >= l.section_bottom) return;
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_rectangle(cr, x - half, yi, 2 * half, l.section_bottom - yi);
    cairo_fill(cr);
    const double dash[] = {0.4 * l.em, 0.3 * l.em};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, thin);
    line(cr, x - half, yi, x + half, yi);
    cairo_set_dash(cr, nullptr, 0, 0);
}

namespace {

// The last layer is the half-space: it fills the column down to the section's edge, whatever its
// bottom says. The others are cut at that edge.
double bottom_of(const section_layout& l, const section_data& d, const section_station& s,
                 const table_layer& layer, bool last)
{
    return last ? l.section_bottom : std::min(l.section_bottom, section_y(l, d, s, layer.bottom));
}

// The resistivity of each block written in it, where it fits (white on the
// dark colours, black on the light ones).
void block_values(cairo_t* cr, const section_data& d, const section_layout& l, const section_station& s,
                  double x, double half)
{
    const double size = 0.8 * l.em;
    for (std::size_t i = 0; i < s.table.layers.size(); ++i) {
        const table_layer& layer = s.table.layers[i];
        const double y0 = std::max(l.section_top, section_y(l, d, s, layer.top));
        const double y1 = bottom_of(l, d, s, layer, i + 1 == s.table.layers.size());
        char text[32];
        std::snprintf(text, sizeof text, layer.resistivity >= 1000 ? "%.0f" : "%.3g", layer.resistivity);
        if (y1 - y0 < 1.15 * size || text_width(cr, text, size) + 0.3 * l.em > 2 * half) continue;
        const map_colour c = colour_at((std::log10(layer.resistivity) - d.log_rho0) / (d.log_rho1 - d.log_rho0));
        const bool dark = 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b < 0.45;
        put_text(cr, text, x, 0.5 * (y0 + y1) + 0.35 * size, size, align::centre, 0, false, dark ? 1.0 : 0.0);
    }
}

void draw_columns(cairo_t* cr, const section_data& d, const section_layout& l)
{
    const double half = column_half_width(l, d);
    const double thin = std::max(0.06 * l.em, 1.0);  // never below a pixel of a PNG
    for (const section_station& s : d.stations) {
        const double x = section_x(l, d, s.table.position);
        if (!s.posterior.empty())
            draw_posterior_column(
                cr, s.posterior, x, half, l.section_bottom, thin,
                [&](double depth) { return section_y(l, d, s, depth); },
                [&](double rho) { set_colour(cr, d, rho); });
        for (std::size_t i = 0; i < s.table.layers.size() && s.posterior.empty(); ++i) {
            const table_layer& layer = s.table.layers[i];
            const double y0 = section_y(l, d, s, layer.top);
            const double y1 = bottom_of(l, d, s, layer, i + 1 == s.table.layers.size());
            if (y1 <= y0) continue;
            set_colour(cr, d, layer.resistivity);
            cairo_rectangle(cr, x - half, y0, 2 * half, y1 - y0);
            cairo_fill(cr);
        }
        if (l.values) block_values(cr, d, l, s, x, half);
        station_veil(cr, d, l, s, x, half, thin);
        // The blocks' edges: the column's sides and each interface.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_line_width(cr, thin);
        const double top = section_y(l, d, s, 0);
        cairo_rectangle(cr, x - half, top, 2 * half, l.section_bottom - top);
        cairo_stroke(cr);
        for (std::size_t i = 0; i + 1 < s.table.layers.size() && s.posterior.empty(); ++i) {
            const double y = section_y(l, d, s, s.table.layers[i].bottom);
            if (y < l.section_bottom) line(cr, x - half, y, x + half, y);
        }
    }
    // Each interface joined to the same interface of the next station.
    cairo_set_line_width(cr, 1.5 * thin);
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (std::size_t i = 1; i < d.stations.size(); ++i) {
        const section_station& a = d.stations[i - 1];
        const section_station& b = d.stations[i];
        // Only between stations of one number of layers: the k-th interface
        // of a station of another count is another boundary.
        if (a.table.layers.size() != b.table.layers.size()) continue;
        if (!a.posterior.empty() || !b.posterior.empty()) continue;  // cells, not layers
        const std::size_t n = a.table.layers.size();
        for (std::size_t k = 0; k + 1 < n; ++k) {
            line(cr, section_x(l, d, a.table.position) + half, section_y(l, d, a, a.table.layers[k].bottom),
                 section_x(l, d, b.table.position) - half, section_y(l, d, b, b.table.layers[k].bottom));
        }
    }
}

// The cells of the readings between top and bottom, each coloured by
// colour(reading).
template <class C>
void draw_cells(cairo_t* cr, const section_data& d, const section_layout& l, double top, double bottom,
                C colour)
{
    auto cell_y = [&](double distance) { return distance_y(d, top, bottom, distance); };
    const double half = column_half_width(l, d);
    for (const section_station& s : d.stations) {
        std::vector<section_reading> r = s.readings;
        std::sort(r.begin(), r.end(), [](const section_reading& a, const section_reading& b) {
            return a.distance < b.distance;
        });
        const double x = section_x(l, d, s.table.position);
        for (std::size_t i = 0; i < r.size(); ++i) {
            if (!(r[i].distance > 0) || !(r[i].observed > 0)) continue;
            const double lg = std::log10(r[i].distance);
            const double up = i > 0 ? 0.5 * (lg + std::log10(r[i - 1].distance)) : lg - 0.05;
            const double down = i + 1 < r.size() ? 0.5 * (lg + std::log10(r[i + 1].distance)) : lg + 0.05;
            const double y0 = cell_y(std::pow(10.0, up));
            const double y1 = cell_y(std::pow(10.0, down));
            colour(r[i]);
            // Each cell reaches a little into the next, so that no seam of
            // paper shows between them where their edges fall within a pixel.
            const double overlap = i + 1 < r.size() ? 0.05 * l.em : 0.0;
            cairo_rectangle(cr, x - half, y0, 2 * half, y1 - y0 + overlap);
            cairo_fill(cr);
        }
    }
}

// Leaves black as the source colour, which the axis functions called after it use for their tick
// lines without setting it themselves.
void frame(cairo_t* cr, const section_layout& l, double top, double bottom)
{
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.08 * l.em);
    cairo_rectangle(cr, l.left, top, l.right - l.left, bottom - top);
    cairo_stroke(cr);
}

// Panels stacked above another get tick marks only; the numbers and the axis title go under the
// lowest one, where layout_section keeps room for them.
void x_axis(cairo_t* cr, const section_data& d, const section_layout& l, double bottom, bool labels)
{
    cairo_set_line_width(cr, 0.08 * l.em);
    for (double v : linear_ticks(d.x0, d.x1)) {
        const double x = section_x(l, d, v);
        // Half a unit of tolerance, so that a tick on the frame is not lost to rounding.
        if (x < l.left - 0.5 || x > l.right + 0.5) continue;
        line(cr, x, bottom, x, bottom + 0.4 * l.em);
        if (labels) put_text(cr, plain(v), x, bottom + 1.5 * l.em, l.em, align::centre);
    }
    if (labels)
        put_text(cr, "position along the line (m)", 0.5 * (l.left + l.right), bottom + 2.9 * l.em,
                 l.em, align::centre);
}

void section_axis(cairo_t* cr, const section_data& d, const section_layout& l)
{
    const section_station flat{};  // depth mode: depths below 0; elevation mode: elevations
    cairo_set_line_width(cr, 0.08 * l.em);
    if (d.log_depth) {
        for (double v : log_ticks(std::log10(d.log_depth_top), std::log10(d.bottom))) {
            const double y = section_y(l, d, flat, v);
            line(cr, l.left - 0.4 * l.em, y, l.left, y);
            put_text(cr, plain(v), l.left - 0.6 * l.em, y + 0.35 * l.em, l.em, align::right);
        }
        put_text(cr, "depth (m, log scale)", l.left - 4.2 * l.em, 0.5 * (l.section_top + l.section_bottom), l.em,
                 align::centre, M_PI / 2);
        return;
    }
    for (double v : linear_ticks(d.top, d.bottom)) {
        const double y = d.elevations
                             ? l.section_top + (d.top - v) / (d.top - d.bottom) * (l.section_bottom - l.section_top)
                             : section_y(l, d, flat, v);
        if (y < l.section_top - 0.5 || y > l.section_bottom + 0.5) continue;
        line(cr, l.left - 0.4 * l.em, y, l.left, y);
        put_text(cr, plain(v), l.left - 0.6 * l.em, y + 0.35 * l.em, l.em, align::right);
    }
    put_text(cr, d.elevations ? "elevation (m)" : "depth (m)", l.left - 4.2 * l.em,
             0.5 * (l.section_top + l.section_bottom), l.em, align::centre, M_PI / 2);
}

void pseudo_axis(cairo_t* cr, const section_data& d, const section_layout& l, double top, double bottom)
{
    cairo_set_line_width(cr, 0.08 * l.em);
    for (double v : log_ticks(d.log_ab0, d.log_ab1)) {
        const double y = distance_y(d, top, bottom, v);
        line(cr, l.left - 0.4 * l.em, y, l.left, y);
        put_text(cr, plain(v), l.left - 0.6 * l.em, y + 0.35 * l.em, l.em, align::right);
    }
    put_text(cr, "AB/2 (m)", l.left - 4.2 * l.em, 0.5 * (top + bottom), l.em, align::centre, M_PI / 2);
}

// The misfit scale beside its panel: -limit, 0 and +limit percent.
void misfit_bar(cairo_t* cr, const section_data& d, const section_layout& l)
{
    const double top = l.misfit_top, bottom = l.misfit_bottom;
    const int steps = 64;
    for (int i = 0; i < steps; ++i) {
        // Runs from positive at the top to negative at the bottom, sampled at the middle of each
        // strip: the first is 1 - 1/64 = 0.984 and the last is -0.984.
        const map_colour c = diverging_at(1.0 - 2.0 * (i + 0.5) / steps);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        const double y0 = top + (bottom - top) * i / steps;
        // Each strip reaches slightly into the next to hide the seam, as the cells do.
        cairo_rectangle(cr, l.bar_left, y0, l.bar_right - l.bar_left, (bottom - top) / steps + 0.05 * l.em);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.08 * l.em);
    cairo_rectangle(cr, l.bar_left, top, l.bar_right - l.bar_left, bottom - top);
    cairo_stroke(cr);
    const double values[] = {d.misfit_limit, 0, -d.misfit_limit};
    for (int k = 0; k < 3; ++k) {
        const double y = top + (bottom - top) * k / 2.0;
        line(cr, l.bar_right, y, l.bar_right + 0.4 * l.em, y);
        // The plus sign is added only to a positive value; the minus comes from plain, and 0 stays
        // without a sign.
        put_text(cr, (values[k] > 0 ? "+" : "") + plain(values[k]), l.bar_right + 0.6 * l.em,
                 y + 0.35 * l.em, l.em, align::left);
    }
    put_text(cr, "misfit (%)", l.bar_left - 0.5 * l.em, 0.5 * (top + bottom), l.em, align::centre, M_PI / 2);
}

void colour_bar(cairo_t* cr, const section_layout& l, const section_quantity& q)
{
    const double top = l.section_top, bottom = l.pseudo_bottom;
    const int steps = 128;
    for (int i = 0; i < steps; ++i) {
        const map_colour c = colour_at((i + 0.5) / steps);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
        const double y0 = bottom - (bottom - top) * (i + 1) / steps;
        const double y1 = bottom - (bottom - top) * i / steps;
        cairo_rectangle(cr, l.bar_left, y0, l.bar_right - l.bar_left, y1 - y0 + 0.05 * l.em);
        cairo_fill(cr);
    }
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 0.08 * l.em);
    cairo_rectangle(cr, l.bar_left, top, l.bar_right - l.bar_left, bottom - top);
    cairo_stroke(cr);
    for (double v : q.ticks) {
        const double y = bottom - q.fraction(v) * (bottom - top);
        line(cr, l.bar_right, y, l.bar_right + 0.4 * l.em, y);
        put_text(cr, plain(v), l.bar_right + 0.6 * l.em, y + 0.35 * l.em, l.em, align::left);
    }
    put_text(cr, q.bar_label, l.bar_left - 0.5 * l.em, 0.5 * (top + bottom), l.em, align::centre, M_PI / 2);
}

// The legend of the veil, right of the gap under the section: a swatch of
// the colour map's middle veiled as the blocks are, with the dashed line.
// Left out where it would run into the panel's label, which ends at
// label_end.
void veil_legend(cairo_t* cr, const section_data& d, const section_layout& l, double label_end)
{
    bool any = false;
    for (const section_station& s : d.stations) any = any || s.investigation > 0;
    if (!any) return;
    const std::string text = "veiled: below the depth of investigation";
    const double size = 0.9 * l.em, y = l.pseudo_top - 0.5 * l.em;
    const double x1 = l.right - text_width(cr, text, size) - 0.4 * l.em, x0 = x1 - 2.2 * l.em;
    if (x0 < label_end + l.em) return;
    const map_colour c = colour_at(0.5);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, x0, y - 0.75 * size, 1.8 * l.em, 0.9 * size);
    cairo_fill(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_rectangle(cr, x0, y - 0.75 * size + 0.35 * size, 1.8 * l.em, 0.55 * size);
    cairo_fill(cr);
    const double dash[] = {0.4 * l.em, 0.3 * l.em};
    cairo_set_dash(cr, dash, 2, 0);
    cairo_set_source_rgb(cr, 0.25, 0.25, 0.25);
    cairo_set_line_width(cr, std::max(0.06 * l.em, 1.0));
    line(cr, x0, y - 0.4 * size, x0 + 1.8 * l.em, y - 0.4 * size);
    cairo_set_dash(cr, nullptr, 0, 0);
    put_text(cr, text, x1, y, size, align::left);
}

void station_labels(cairo_t* cr, const section_data& d, const section_layout& l, const section_quantity& q)
{
    const double rms_y = l.section_top - 0.5 * l.em;
    put_text(cr, q.misfit_label, l.left - 0.6 * l.em, rms_y, 0.85 * l.em, align::right);
    for (const section_station& s : d.stations) {
        const double x = section_x(l, d, s.table.position);
        put_text(cr, q.station_misfit(s), x, rms_y, 0.85 * l.em, align::centre);
        if (l.names_turned)
            put_text(cr, s.table.name, x + 0.35 * l.em, rms_y - 1.3 * l.em, l.em, align::left, M_PI / 2);
        else
            put_text(cr, s.table.name, x, rms_y - 1.3 * l.em, l.em, align::centre);
    }
}

}  // namespace

// The ticks of a linear axis from a to b: steps of 1, 2 or 5 times a power of
// ten, about six of them.
std::vector<double> linear_ticks(double a, double b)
{
    // The ends may come in either order: in elevation mode the section's top is greater than its
    // bottom. They must differ, or the logarithm of the step would not exist.
    const double lo = std::min(a, b), hi = std::max(a, b);
    const double raw = (hi - lo) / 6;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    // Rounds the raw step to the nearby round one. From 0 to 250, raw is 41.7 and p is 10; the
    // ratio 4.17 picks 5 * p, so the ticks are 0, 50 and so on up to 250.
    const double step = raw / p < 1.5 ? p : raw / p < 3.5 ? 2 * p : raw / p < 7.5 ? 5 * p : 10 * p;
    std::vector<double> out;
    // The small tolerances keep a tick that rounding has pushed just past an end. A value that
    // should be 0 but carries a rounding remainder is stored as 0, or its label would show
    // something like 1e-15.
    for (double v = std::ceil(lo / step - 1e-9) * step; v <= hi + 1e-9 * step; v += step)
        out.push_back(std::fabs(v) < 1e-9 * step ? 0.0 : v);
    return out;
}

section_layout layout_section(const section_data& d, double width, double height,
                              double units_per_point, double font_points, const std::string& title,
                              bool misfit, bool values)
{
    section_layout l;
    l.values = values;
    l.width = width;
    l.height = height;
    l.em = font_points * units_per_point;
    l.title = title;
    l.left = 6 * l.em;
    l.bar_right = width - 5 * l.em;
    l.bar_left = l.bar_right - 1.2 * l.em;
    l.right = l.bar_left - 3 * l.em;

    // Names side by side when the widest fits the distance between columns.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(s);
    double widest = 0;
    for (const section_station& st : d.stations) widest = std::max(widest, text_width(cr, st.table.name, l.em));
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    double least_gap = l.right - l.left;
    for (std::size_t i = 1; i < d.stations.size(); ++i)
        least_gap = std::min(least_gap, section_x(l, d, d.stations[i].table.position) -
                                            section_x(l, d, d.stations[i - 1].table.position));
    l.names_turned = widest + 0.4 * l.em > least_gap;
    const double names = l.names_turned ? widest + 0.5 * l.em : 1.3 * l.em;

    l.section_top = 2.2 * l.em + names + 1.6 * l.em;
    const double bottom_room = 3.6 * l.em;
    const double gap = 2.4 * l.em;
    l.misfit = misfit;
    const double panels =
        std::max(2.0 * l.em, height - l.section_top - bottom_room - (misfit ? 2 : 1) * gap);
    l.section_bottom = l.section_top + (misfit ? 0.5 : 0.6) * panels;
    l.pseudo_top = l.section_bottom + gap;
    l.pseudo_bottom = l.pseudo_top + (misfit ? 0.25 : 0.4) * panels;
    l.pseudo = std::any_of(d.stations.begin(), d.stations.end(),
                           [](const section_station& st) { return !st.readings.empty(); });
    if (!l.pseudo) l.section_bottom = l.pseudo_bottom;
    if (misfit) {
        l.misfit_top = l.pseudo_bottom + gap;
        l.misfit_bottom = l.misfit_top + 0.25 * panels;
    }
    return l;
}

// Linear from x0 at the left edge to x1 at the right: on a line from -50 to 300, position 125
// falls in the middle.
double section_x(const section_layout& l, const section_data& d, double position)
{
    return l.left + (position - d.x0) / (d.x1 - d.x0) * (l.right - l.left);
}

double section_y(const section_layout& l, const section_data& d, const section_station& s,
                 double depth)
{
    const double h = l.section_bottom - l.section_top;
    if (d.log_depth) {
        const double z = std::max(depth, d.log_depth_top);
        return l.section_top + (std::log10(z) - std::log10(d.log_depth_top)) /
                                   (std::log10(d.bottom) - std::log10(d.log_depth_top)) * h;
    }
    if (d.elevations)
        return l.section_top + (d.top - (s.table.elevation - depth)) / (d.top - d.bottom) * h;
    return l.section_top + (depth - d.top) / (d.bottom - d.top) * h;
}

double distance_y(const section_data& d, double top, double bottom, double distance)
{
    return top + (std::log10(distance) - d.log_ab0) / (d.log_ab1 - d.log_ab0) * (bottom - top);
}

// The width goes through the same scale as section_x, without its offset. As columns take 0.7 of
// the least gap, at least 0.3 of it stays free for the joining lines.
double column_half_width(const section_layout& l, const section_data& d)
{
    return 0.5 * d.column_width / (d.x1 - d.x0) * (l.right - l.left);
}

void draw_section(cairo_t* cr, const section_data& d, const section_layout& l)
{
    draw_section(cr, d, l, [&](cairo_t* c) { draw_columns(c, d, l); });
}

void draw_section(cairo_t* cr, const section_data& d, const section_layout& l,
                  const section_content_fn& content)
{
    draw_section(cr, d, l, content, resistivity_quantity(d));
    if (!l.pseudo || !l.misfit) return;
    cairo_save(cr);
    cairo_rectangle(cr, l.left, l.misfit_top, l.right - l.left, l.misfit_bottom - l.misfit_top);
    cairo_clip(cr);
    draw_cells(cr, d, l, l.misfit_top, l.misfit_bottom, [&](const section_reading& r) {
        if (r.masked || !(r.observed > 0)) {
            cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
            return;
        }
        const map_colour c = diverging_at(100.0 * (r.calculated - r.observed) / r.observed / d.misfit_limit);
        cairo_set_source_rgb(cr, c.r, c.g, c.b);
    });
    cairo_restore(cr);
    frame(cr, l, l.misfit_top, l.misfit_bottom);
    put_text(cr, "misfit, (calculated - observed) / observed", l.left + 0.4 * l.em,
             l.misfit_top - 0.5 * l.em, 0.9 * l.em, align::left);
    pseudo_axis(cr, d, l, l.misfit_top, l.misfit_bottom);
    x_axis(cr, d, l, l.misfit_bottom, true);
    misfit_bar(cr, d, l);
}

section_quantity resistivity_quantity(const section_data& d)
{
    section_quantity q;
    q.bar_label = "resistivity (ohm-m)";
    q.ticks = log_ticks(d.log_rho0, d.log_rho1);
    const double lo = d.log_rho0, hi = d.log_rho1;
    q.fraction = [lo, hi](double rho) { return (std::log10(rho) - lo) / (hi - lo); };
    q.pseudo_label = "observed apparent resistivity";
    q.reading_value = [](const section_reading& r, double& v) {
        v = r.observed;
        return !r.masked && r.observed > 0;
    };
    q.misfit_label = "RMS %";
    q.station_misfit = [](const section_station& s) {
        char rms[32];
        std::snprintf(rms, sizeof rms, "%.1f", s.table.rms);
        return std::string(rms);
    };
    return q;
}

void draw_section(cairo_t* cr, const section_data& d, const section_layout& l,
                  const section_content_fn& content, const section_quantity& q)
{
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    put_text(cr, l.title, 0.5 * (l.left + l.right), 1.5 * l.em, 1.2 * l.em, align::centre, 0, true);

    cairo_save(cr);
    cairo_rectangle(cr, l.left, l.section_top, l.right - l.left, l.section_bottom - l.section_top);
    cairo_clip(cr);
    content(cr);
    cairo_restore(cr);
    frame(cr, l, l.section_top, l.section_bottom);
    station_labels(cr, d, l, q);
    section_axis(cr, d, l);
    x_axis(cr, d, l, l.section_bottom, !l.pseudo);
    if (!l.pseudo) {
        colour_bar(cr, l, q);
        return;
    }

    cairo_save(cr);
    cairo_rectangle(cr, l.left, l.pseudo_top, l.right - l.left, l.pseudo_bottom - l.pseudo_top);
    cairo_clip(cr);
    draw_cells(cr, d, l, l.pseudo_top, l.pseudo_bottom, [&](const section_reading& r) {
        double v = 0;
        if (q.reading_value(r, v)) {
            const map_colour c = colour_at(q.fraction(v));
            cairo_set_source_rgb(cr, c.r, c.g, c.b);
        } else {
            cairo_set_source_rgb(cr, 0.8, 0.8, 0.8);
        }
    });
    cairo_restore(cr);
    frame(cr, l, l.pseudo_top, l.pseudo_bottom);
    put_text(cr, q.pseudo_label, l.left + 0.4 * l.em, l.pseudo_top - 0.5 * l.em, 0.9 * l.em, align::left);
    veil_legend(cr, d, l, l.left + 0.4 * l.em + text_width(cr, q.pseudo_label, 0.9 * l.em));
    pseudo_axis(cr, d, l, l.pseudo_top, l.pseudo_bottom);
    x_axis(cr, d, l, l.pseudo_bottom, !l.misfit);
    colour_bar(cr, l, q);
}
