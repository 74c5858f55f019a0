#include "figure_draw.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// --- looks: one place for every colour, width and size ------------------------
// Sizes are for an 800 x 600 picture and are multiplied by the layout's scale.

struct colour {
    double r, g, b;
};
constexpr colour black{0, 0, 0};
constexpr colour white{1, 1, 1};
constexpr colour grid_major{0.78, 0.78, 0.78};
constexpr colour grid_minor{0.91, 0.91, 0.91};
constexpr colour band{0.72, 0.72, 0.72};   // equivalence ranges, drawn half transparent
constexpr colour model{0.10, 0.24, 0.58};  // the staircase: dark blue, dark grey in print
constexpr colour note{0.30, 0.30, 0.30};   // the ranges' line in the table

constexpr double title_size = 15, label_size = 11, table_size = 10, small_size = 8.5;
constexpr double curve_width = 1.3, model_width = 2.4, frame_width = 1.0;
constexpr double observed_radius = 4.2, observed_line = 1.2, calculated_side = 4.0;
constexpr double panel_width = 250;

const char* const font_family = "DejaVu Sans";

void set(cairo_t* cr, colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// --- text -----------------------------------------------------------------------

enum class align { left, centre, right };

struct text_style {
    double size;
    bool bold = false, italic = false;
    colour c = black;
};

// s with every byte that is not part of a valid UTF-8 sequence replaced by
// U+FFFD, as cairo draws valid UTF-8 only (a title or a file name may be
// in another encoding).
std::string valid_utf8(const std::string& s)
{
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        bool ok = n > 0 && i + n <= s.size();
        for (std::size_t k = 1; ok && k < n; ++k)
            ok = (static_cast<unsigned char>(s[i + k]) & 0xc0) == 0x80;
        if (ok && n > 1) {
            // No overlong forms, surrogates or values beyond U+10FFFF.
            unsigned long cp = c & (0x7f >> n);
            for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
            const unsigned long least[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= least[n] && cp <= 0x10ffff && (cp < 0xd800 || cp > 0xdfff);
        }
        if (c == 0) ok = false;
        if (ok) {
            out.append(s, i, n);
            i += n;
        } else {
            out += "\ufffd";
            ++i;
        }
    }
    return out;
}

void use_font(cairo_t* cr, const figure_layout& l, const text_style& t)
{
    cairo_select_font_face(cr, font_family,
                           t.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size * l.scale);
}

double text_width(cairo_t* cr, const figure_layout& l, const std::string& s, const text_style& t)
{
    use_font(cr, l, t);
    cairo_text_extents_t e;
    cairo_text_extents(cr, valid_utf8(s).c_str(), &e);
    return e.x_advance;
}

// Text with its baseline at y, placed by `how` against x, turned by angle
// (radians, counter-clockwise) about that point.
void put_text(cairo_t* cr, const figure_layout& l, const std::string& s, double x, double y,
              const text_style& t, align how, double angle = 0)
{
    double w = text_width(cr, l, s, t);
    double dx = how == align::left ? 0 : how == align::centre ? -w / 2 : -w;
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, -angle);
    cairo_move_to(cr, dx, 0);
    set(cr, t.c);
    cairo_show_text(cr, valid_utf8(s).c_str());
    cairo_restore(cr);
}

// The words of s in lines no wider than width.
std::vector<std::string> wrap(cairo_t* cr, const figure_layout& l, const std::string& s,
                              const text_style& t, double width)
{
    std::vector<std::string> lines;
    std::string line, word;
    auto flush_word = [&] {
        if (word.empty()) return;
        std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && text_width(cr, l, longer, t) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        word.clear();
    };
    for (char c : s) {
        if (c == ' ') flush_word();
        else word += c;
    }
    flush_word();
    if (!line.empty()) lines.push_back(line);
    return lines;
}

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
        cairo_set_line_width(cr, (major ? 0.7 : 0.5) * l.scale);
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

void draw_axes(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const double s = l.scale;
    set(cr, black);
    cairo_set_line_width(cr, frame_width * s);
    cairo_rectangle(cr, l.left, l.top, l.right - l.left, l.bottom - l.top);
    cairo_stroke(cr);

    // Ticks inward on all four sides: decades long, the others short.
    cairo_set_line_width(cr, 0.8 * s);
    each_tick(l.log_x0, l.log_x1, [&](double v, bool major, int) {
        double len = (major ? 7 : 3.5) * s, x = map_x(l, v);
        cairo_move_to(cr, x, l.bottom);
        cairo_line_to(cr, x, l.bottom - len);
        cairo_move_to(cr, x, l.top);
        cairo_line_to(cr, x, l.top + len);
    });
    each_tick(l.log_y0, l.log_y1, [&](double v, bool major, int) {
        double len = (major ? 7 : 3.5) * s, y = map_y(l, v);
        cairo_move_to(cr, l.left, y);
        cairo_line_to(cr, l.left + len, y);
        cairo_move_to(cr, l.right, y);
        cairo_line_to(cr, l.right - len, y);
    });
    cairo_stroke(cr);

    const text_style numbers{label_size};
    each_label(l.log_x0, l.log_x1, [&](double v, const std::string& text) {
        put_text(cr, l, text, map_x(l, v), l.bottom + 16 * s, numbers, align::centre);
    });
    double widest = 0;
    each_label(l.log_y0, l.log_y1, [&](double v, const std::string& text) {
        put_text(cr, l, text, l.left - 6 * s, map_y(l, v) + 4 * s, numbers, align::right);
        widest = std::max(widest, text_width(cr, l, text, numbers));
    });
    put_text(cr, l, f.x_title, (l.left + l.right) / 2, l.bottom + 36 * s, numbers, align::centre);
    put_text(cr, l, "apparent resistivity (ohm-m)", l.left - widest - 14 * s, (l.top + l.bottom) / 2,
             numbers, align::centre, M_PI / 2);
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

void curve_path(cairo_t* cr, const figure_layout& l, const std::vector<curve_point_xy>& piece)
{
    for (std::size_t k = 0; k < piece.size(); ++k) {
        double x = map_x(l, piece[k].x), y = map_y(l, piece[k].rho);
        if (k == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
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

void observed_marker(cairo_t* cr, const figure_layout& l, double x, double y)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, y, observed_radius * l.scale, 0, 2 * M_PI);
    set(cr, white);
    cairo_fill_preserve(cr);
    set(cr, black);
    cairo_set_line_width(cr, observed_line * l.scale);
    cairo_stroke(cr);
}

void calculated_marker(cairo_t* cr, const figure_layout& l, double x, double y)
{
    double h = calculated_side * l.scale / 2;
    set(cr, black);
    cairo_rectangle(cr, x - h, y - h, 2 * h, 2 * h);
    cairo_fill(cr);
}

void draw_plot(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const double s = l.scale;
    cairo_save(cr);
    cairo_rectangle(cr, l.left, l.top, l.right - l.left, l.bottom - l.top);
    cairo_clip(cr);
    draw_grid(cr, l);
    draw_bands(cr, f, l);

    set(cr, black);
    cairo_set_line_width(cr, curve_width * s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (const auto& piece : f.curve) curve_path(cr, l, piece);
    cairo_stroke(cr);

    cairo_set_source_rgb(cr, model.r, model.g, model.b);
    cairo_set_line_width(cr, model_width * s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    staircase_path(cr, f, l);
    cairo_stroke(cr);

    cairo_restore(cr);

    // Markers are drawn whole, also on the frame, but only inside the axes.
    auto inside = [&](double x, double rho) {
        const double e = 1e-6;
        double lx = std::log10(x), ly = std::log10(rho);
        return lx >= l.log_x0 - e && lx <= l.log_x1 + e && ly >= l.log_y0 - e && ly <= l.log_y1 + e;
    };
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        if (inside(m.spacing, m.calculated))
            calculated_marker(cr, l, map_x(l, m.spacing), map_y(l, m.calculated));
    }
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        if (inside(m.spacing, m.observed))
            observed_marker(cr, l, map_x(l, m.spacing), map_y(l, m.observed));
    }
}

// --- the panel: misfit, legend, layer table ------------------------------------------

double draw_summary(cairo_t* cr, const figure_data& f, const figure_layout& l, double y)
{
    const double s = l.scale, width = l.panel_right - l.panel_left;
    const text_style t{label_size};
    std::vector<std::string> lines = {f.array_name + " array, " + std::to_string(f.snd.n) +
                                      (f.snd.n == 1 ? " reading" : " readings")};
    for (const std::string& w : wrap(cr, l, f.misfit, t, width)) lines.push_back(w);
    for (const std::string& line : lines) {
        put_text(cr, l, line, l.panel_left, y, t, align::left);
        y += 15 * s;
    }
    return y;
}

double draw_legend(cairo_t* cr, const figure_data& f, const figure_layout& l, double y)
{
    const double s = l.scale, x0 = l.panel_left, x1 = x0 + 26 * s, mid = (x0 + x1) / 2;
    const text_style t{table_size};
    auto entry = [&](const char* text, auto symbol) {
        double cy = y - 3.5 * s;
        symbol(cy);
        put_text(cr, l, text, x1 + 8 * s, y, t, align::left);
        y += 15 * s;
    };
    entry("observed", [&](double cy) { observed_marker(cr, l, mid, cy); });
    entry("calculated at the readings", [&](double cy) { calculated_marker(cr, l, mid, cy); });
    entry("model curve", [&](double cy) {
        set(cr, black);
        cairo_set_line_width(cr, curve_width * s);
        cairo_move_to(cr, x0, cy);
        cairo_line_to(cr, x1, cy);
        cairo_stroke(cr);
    });
    entry("layer model (resistivity, depth)", [&](double cy) {
        cairo_set_source_rgb(cr, model.r, model.g, model.b);
        cairo_set_line_width(cr, model_width * s);
        cairo_move_to(cr, x0, cy + 4 * s);
        cairo_line_to(cr, mid, cy + 4 * s);
        cairo_line_to(cr, mid, cy - 4 * s);
        cairo_line_to(cr, x1, cy - 4 * s);
        cairo_stroke(cr);
    });
    if (f.has_ranges)
        entry("equivalence range", [&](double cy) {
            cairo_set_source_rgba(cr, band.r, band.g, band.b, 0.6);
            cairo_rectangle(cr, x0, cy - 5 * s, x1 - x0, 10 * s);
            cairo_fill(cr);
        });
    return y;
}

std::string range_text(const table_range& p)
{
    if (p.held) return "held";
    if (!(p.high > p.low)) return "";
    return short_number(p.low) + "\u2013" + short_number(p.high);
}

void draw_table(cairo_t* cr, const figure_data& f, const figure_layout& l, double y)
{
    const double s = l.scale, x = l.table_left;
    // Right edges of the columns: layer, depth, thickness, resistivity.
    const double edge[4] = {x + 30 * s, x + 95 * s, x + 165 * s, x + 240 * s};
    const text_style head{table_size, true}, units{small_size}, body{table_size};
    const text_style ranges{small_size, false, true, note};
    const char* names[4] = {"layer", "depth", "thickness", "resistivity"};
    const char* unit[4] = {"", "(m)", "(m)", "(ohm-m)"};
    for (int c = 0; c < 4; ++c) {
        put_text(cr, l, names[c], edge[c], y, head, align::right);
        put_text(cr, l, unit[c], edge[c], y + 11 * s, units, align::right);
    }
    y += 16 * s;
    set(cr, black);
    cairo_set_line_width(cr, 0.8 * s);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, edge[3], y);
    cairo_stroke(cr);
    y += 14 * s;

    const layer_model& m = f.model;
    for (int i = 1; i <= m.nl; ++i) {
        auto at = [](const auto& a, int k) { return a[static_cast<std::size_t>(k)]; };
        bool last = i == m.nl;
        double top = i == 1 ? 0.0 : at(m.d, i - 1);
        std::string cell[4] = {std::to_string(i), last ? "" : short_number(at(m.d, i)),
                               last ? "\u221e" : short_number(at(m.d, i) - top),
                               short_number(at(m.r, i))};
        for (int c = 0; c < 4; ++c) put_text(cr, l, cell[c], edge[c], y, body, align::right);
        if (f.has_ranges) {
            y += 11 * s;
            if (!last) put_text(cr, l, range_text(at(f.ranges.d, i)), edge[1], y, ranges, align::right);
            put_text(cr, l, range_text(at(f.ranges.r, i)), edge[3], y, ranges, align::right);
            y += 15 * s;
        } else {
            y += 15 * s;
        }
    }
}

// The title over the plot, smaller when it is long, and cut with an
// ellipsis when even that does not fit the picture.
void draw_title(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const double room = l.width - l.left - 10 * l.scale;
    text_style t{title_size, true};
    double w = text_width(cr, l, f.title, t);
    if (w > room) t.size = std::max(title_size * 0.7, title_size * room / w);
    std::string title = f.title;
    // Whole UTF-8 characters are taken off the end.
    while (!title.empty() && text_width(cr, l, title, t) > room) {
        title = valid_utf8(title);
        if (title.size() >= 3 && title.compare(title.size() - 3, 3, "\u2026") == 0) title.resize(title.size() - 3);
        while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xc0) == 0x80) title.pop_back();
        if (!title.empty()) title.pop_back();
        title += "\u2026";
    }
    put_text(cr, l, title, l.left, l.top - 14 * l.scale, t, align::left);
}

}  // namespace

namespace {

// The plot in the room left..right, top..bottom: as large as equal decades
// allow, centred.
void place_plot(figure_layout& l, double left, double right, double top, double bottom)
{
    double decade = std::min((right - left) / (l.log_x1 - l.log_x0),
                             (bottom - top) / (l.log_y1 - l.log_y0));
    double w = decade * (l.log_x1 - l.log_x0), h = decade * (l.log_y1 - l.log_y0);
    l.left = left + (right - left - w) / 2;
    l.right = l.left + w;
    l.top = top + (bottom - top - h) / 2;
    l.bottom = l.top + h;
}

double decade_length(const figure_layout& l) { return (l.right - l.left) / (l.log_x1 - l.log_x0); }

}  // namespace

figure_layout layout_figure(const figure_data& f, double width, double height)
{
    figure_layout l;
    l.width = width;
    l.height = height;
    l.scale = std::min(width / 800, height / 600);
    const double s = l.scale;
    l.log_x0 = std::log10(f.x.min);
    l.log_x1 = std::log10(f.x.max);
    l.log_y0 = std::log10(f.y.min);
    l.log_y1 = std::log10(f.y.max);

    // Heights of the panel's parts, as draw_summary, draw_legend and
    // draw_table lay them out.
    double summary = (f.misfit.size() > 40 ? 3 : 2) * 15 * s;
    double legend = (f.has_ranges ? 5 : 4) * 15 * s;
    double table = 30 * s + f.model.nl * (f.has_ranges ? 26 : 15) * s;
    const double room_left = 74 * s, room_top = 40 * s, axis_below = 52 * s;

    // Beside: a column at the right.
    figure_layout beside = l;
    beside.panel_right = width - 10 * s;
    beside.panel_left = beside.panel_right - (panel_width - 10) * s;
    beside.table_left = beside.panel_left;
    place_plot(beside, room_left, beside.panel_left - 22 * s, room_top, height - axis_below);
    beside.panel_top = beside.top + 10 * s;

    // Below: misfit and legend at the left, the table at the right, under
    // the axis title; only when the two fit side by side.
    figure_layout below = l;
    below.panel_below = true;
    double panel_height = std::max(summary + 10 * s + legend, table) + 14 * s;
    double room_right = width - 20 * s;
    place_plot(below, room_left, room_right, room_top, height - axis_below - panel_height);
    // The plot keeps its place at the top; the room it leaves goes below all.
    below.bottom -= below.top - room_top;
    below.top = room_top;
    below.panel_left = below.left;
    below.panel_right = below.left + (panel_width - 10) * s;
    below.table_left = below.right - (panel_width - 10) * s;
    below.panel_top = below.bottom + axis_below + 6 * s;
    below.table_top = below.panel_top;
    bool below_fits = below.table_left >= below.panel_right + 10 * s;

    return below_fits && decade_length(below) > decade_length(beside) ? below : beside;
}

double map_x(const figure_layout& l, double x)
{
    return l.left + (std::log10(x) - l.log_x0) / (l.log_x1 - l.log_x0) * (l.right - l.left);
}

double map_y(const figure_layout& l, double rho)
{
    return l.bottom - (std::log10(rho) - l.log_y0) / (l.log_y1 - l.log_y0) * (l.bottom - l.top);
}

void draw_figure(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const double s = l.scale;
    set(cr, white);
    cairo_paint(cr);
    draw_plot(cr, f, l);
    draw_axes(cr, f, l);
    draw_title(cr, f, l);

    double y = draw_summary(cr, f, l, l.panel_top);
    y = draw_legend(cr, f, l, y + 10 * s);
    draw_table(cr, f, l, l.table_top > 0 ? l.table_top : y + 14 * s);
}

void release_font_caches()
{
    cairo_debug_reset_static_data();
    FcFini();
}
