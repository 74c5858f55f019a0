#include "figure_draw.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// --- looks: one place for every colour, width and size ------------------------
// Line widths and marker sizes are in points (times the layout's scale);
// text sizes are in body sizes (times the layout's em).

struct colour {
    double r, g, b;
};
constexpr colour black{0, 0, 0};
constexpr colour white{1, 1, 1};
constexpr colour grid_major{0.78, 0.78, 0.78};
constexpr colour grid_minor{0.91, 0.91, 0.91};
constexpr colour band{0.72, 0.72, 0.72};   // equivalence ranges, drawn half transparent
constexpr colour hatch{0.55, 0.55, 0.55};  // below the depth of investigation
constexpr colour model{0.10, 0.24, 0.58};  // the staircase: dark blue, dark grey in print
constexpr colour note{0.30, 0.30, 0.30};   // the ranges' line in the table

constexpr double title_size = 1.3;  // body sizes; every other text is the body
constexpr double curve_width = 0.7, model_width = 1.3, frame_width = 0.6;
constexpr double observed_radius = 2.3, observed_line = 0.6, calculated_side = 2.1;
constexpr double masked_half = 2.3, error_cap = 1.6, bound_side = 3.6;
constexpr double margin = 4;  // points of white around the figure
constexpr double line_step = 1.3;  // body sizes from one text line to the next

const char* const font_family = "DejaVu Sans";

void set(cairo_t* cr, colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

// --- text -----------------------------------------------------------------------

enum class align { left, centre, right };

struct text_style {
    double size = 1;  // in body sizes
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

// Text metrics not rounded to the pixel grid, so a PNG and a PDF of one
// figure measure their text alike.
void use_font(cairo_t* cr, const figure_layout& l, const text_style& t)
{
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    cairo_select_font_face(cr, font_family,
                           t.italic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           t.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, t.size * l.em);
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

// A cairo context on a tiny surface, for measuring text before drawing.
struct measurer {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    measurer() = default;
    measurer(const measurer&) = delete;
    measurer& operator=(const measurer&) = delete;
    ~measurer()
    {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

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

// The widest number of the y axis.
double widest_y_label(cairo_t* cr, const figure_layout& l)
{
    double widest = 0;
    each_label(l.log_y0, l.log_y1, [&](double, const std::string& text) {
        widest = std::max(widest, text_width(cr, l, text, text_style{}));
    });
    return widest;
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
    cairo_save(cr);
    cairo_rectangle(cr, x0, l.top, l.right - x0, l.bottom - l.top);
    cairo_clip(cr);
    set(cr, hatch);
    cairo_set_line_width(cr, 0.35 * l.scale);
    const double step = 3.2 * l.scale, h = l.bottom - l.top;
    for (double x = x0 - h; x < l.right; x += step) {
        cairo_move_to(cr, x, l.bottom);
        cairo_line_to(cr, x + h, l.top);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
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

// A masked reading: a cross, no circle.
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

// One standard deviation, observed / (1 + e) to observed * (1 + e), with caps.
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

// A filled triangle with its tip at (x, y), pointing by (dx, dy) (a unit step).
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

    cairo_set_source_rgb(cr, model.r, model.g, model.b);
    cairo_set_line_width(cr, model_width * s);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    staircase_path(cr, f, l);
    cairo_stroke(cr);
    draw_bound_marks(cr, f, l);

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
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        double x = plotted_x(f, m);
        if (!inside(x, m.observed)) continue;
        if (m.masked) masked_marker(cr, l, map_x(l, x), map_y(l, m.observed));
        else observed_marker(cr, l, map_x(l, x), map_y(l, m.observed));
    }
}

// --- the panel: caption, legend, layer table ------------------------------------------

double draw_caption(cairo_t* cr, const figure_layout& l, double y)
{
    for (const std::string& line : l.caption_lines) {
        put_text(cr, l, line, l.panel_left, y, text_style{}, align::left);
        y += line_step * l.em;
    }
    return y;
}

bool any_bound(const figure_data& f)
{
    for (int i = 1; i <= f.model.nl; ++i)
        if (f.r_bound[static_cast<std::size_t>(i)] != at_bound::no ||
            (i < f.model.nl && f.d_bound[static_cast<std::size_t>(i)] != at_bound::no))
            return true;
    return false;
}

bool investigation_shown(const figure_data& f)
{
    return f.depth_of_investigation > 0 && f.depth_of_investigation < f.x.max;
}

// The legend's entries: text and symbol, drawn at the text's baseline y.
template <class F>
void each_legend_entry(const figure_data& f, F entry)
{
    entry(f.with_error > 0 ? "observed apparent resistivity, \u00b11 s.d." : "observed apparent resistivity",
          [&f](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
              double mid = (x0 + x1) / 2;
              if (f.with_error > 0) error_bar(cr, l, mid, cy + 0.55 * l.em, cy - 0.55 * l.em);
              observed_marker(cr, l, mid, cy);
          });
    if (f.masked > 0)
        entry("masked, not in the misfit", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            masked_marker(cr, l, (x0 + x1) / 2, cy);
        });
    entry("calculated at the readings", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
        calculated_marker(cr, l, (x0 + x1) / 2, cy);
    });
    entry("model curve", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
        set(cr, black);
        cairo_set_line_width(cr, curve_width * l.scale);
        cairo_move_to(cr, x0, cy);
        cairo_line_to(cr, x1, cy);
        cairo_stroke(cr);
    });
    entry("layer model: resistivity", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
        double mid = (x0 + x1) / 2, h = 0.35 * l.em;
        cairo_set_source_rgb(cr, model.r, model.g, model.b);
        cairo_set_line_width(cr, model_width * l.scale);
        cairo_move_to(cr, x0, cy + h);
        cairo_line_to(cr, mid, cy + h);
        cairo_line_to(cr, mid, cy - h);
        cairo_line_to(cr, x1, cy - h);
        cairo_stroke(cr);
    });
    if (f.has_ranges)
        entry("equivalence range", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            cairo_set_source_rgba(cr, band.r, band.g, band.b, 0.6);
            cairo_rectangle(cr, x0, cy - 0.45 * l.em, x1 - x0, 0.9 * l.em);
            cairo_fill(cr);
        });
    if (any_bound(f))
        entry("value at a bound of the fit", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            double mid = (x0 + x1) / 2, a = bound_side * l.scale;
            triangle(cr, l, mid - 0.8 * a, cy - a / 2, 0, -1);
            triangle(cr, l, mid + 0.8 * a, cy + a / 2, 0, 1);
        });
    if (investigation_shown(f))
        entry("beyond investigation depth, " + short_number(f.depth_of_investigation) + " m",
              [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
                  double h = 0.45 * l.em;
                  cairo_save(cr);
                  cairo_rectangle(cr, x0, cy - h, x1 - x0, 2 * h);
                  cairo_clip(cr);
                  set(cr, hatch);
                  cairo_set_line_width(cr, 0.35 * l.scale);
                  for (double x = x0 - 2 * h; x < x1; x += 3.2 * l.scale) {
                      cairo_move_to(cr, x, cy + h);
                      cairo_line_to(cr, x + 2 * h, cy - h);
                  }
                  cairo_stroke(cr);
                  cairo_restore(cr);
              });
}

constexpr double legend_symbol = 2.4, legend_gap = 0.7;  // body sizes

double draw_legend(cairo_t* cr, const figure_data& f, const figure_layout& l, double y)
{
    const double x0 = l.panel_left, x1 = x0 + legend_symbol * l.em;
    each_legend_entry(f, [&](const std::string& text, auto symbol) {
        symbol(cr, l, x0, x1, y - 0.35 * l.em);
        put_text(cr, l, text, x1 + legend_gap * l.em, y, text_style{}, align::left);
        y += line_step * l.em;
    });
    return y;
}

std::string range_text(const table_range& p)
{
    if (p.held) return "held";
    if (!(p.high > p.low)) return "";
    return short_number(p.low) + "\u2013" + short_number(p.high);
}

const char* bound_text(at_bound b, bool depth)
{
    if (b == at_bound::no) return "";
    if (depth) return b == at_bound::high ? " \u25b6" : " \u25c0";
    return b == at_bound::high ? " \u25b2" : " \u25bc";
}

// The table's cells: the heading's two lines, then per layer its values and
// its ranges' line.
struct table_cells {
    std::vector<std::array<std::string, 4>> rows;  // [0] names, [1] units, then value and range lines
};

table_cells table_of(const figure_data& f)
{
    table_cells t;
    t.rows.push_back({"layer", "depth", "thickness", "resistivity"});
    t.rows.push_back({"", "(m)", "(m)", "(ohm-m)"});
    const layer_model& m = f.model;
    auto at = [](const auto& a, int k) { return a[static_cast<std::size_t>(k)]; };
    for (int i = 1; i <= m.nl; ++i) {
        bool last = i == m.nl;
        double top = i == 1 ? 0.0 : at(m.d, i - 1);
        t.rows.push_back({std::to_string(i), last ? "" : short_number(at(m.d, i)) + bound_text(at(f.d_bound, i), true),
                          last ? "\u221e" : short_number(at(m.d, i) - top),
                          short_number(at(m.r, i)) + bound_text(at(f.r_bound, i), false)});
        if (f.has_ranges)
            t.rows.push_back({"", last ? "" : range_text(at(f.ranges.d, i)), "", range_text(at(f.ranges.r, i))});
    }
    return t;
}

const text_style table_head{1, true}, table_body{}, table_range_style{1, false, true, note};

const text_style& cell_style(std::size_t row, bool has_ranges)
{
    if (row == 0) return table_head;
    if (row == 1) return table_body;
    return has_ranges && (row - 2) % 2 == 1 ? table_range_style : table_body;
}

double table_height(const figure_data& f, double em)
{
    return (2 * 1.15 + 0.5 + f.model.nl * (f.has_ranges ? 2.3 : line_step)) * em;
}

void draw_table(cairo_t* cr, const figure_data& f, const figure_layout& l, double y)
{
    const double em = l.em, x = l.table_left;
    table_cells t = table_of(f);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        for (std::size_t c = 0; c < 4; ++c)
            put_text(cr, l, t.rows[r][c], x + l.table_edge[c], y, cell_style(r, f.has_ranges), align::right);
        if (r == 1) {
            // The rule under the heading.
            set(cr, black);
            cairo_set_line_width(cr, 0.5 * l.scale);
            cairo_move_to(cr, x, y + 0.45 * em);
            cairo_line_to(cr, x + l.table_edge[3], y + 0.45 * em);
            cairo_stroke(cr);
            y += 0.5 * em;
        }
        bool range_next = f.has_ranges && r >= 2 && (r - 2) % 2 == 0;
        y += (r < 2 ? 1.15 : range_next ? 1.0 : f.has_ranges ? 1.3 : line_step) * em;
    }
}

// The title over the plot, smaller when it is long, and cut with an
// ellipsis when even that does not fit the picture.
void draw_title(cairo_t* cr, const figure_data& f, const figure_layout& l)
{
    const double room = l.width - l.left - margin * l.scale;
    text_style t{title_size, true};
    double w = text_width(cr, l, f.title, t);
    if (w > room) t.size = std::max(1.0, title_size * room / w);
    std::string title = f.title;
    // Whole UTF-8 characters are taken off the end.
    while (!title.empty() && text_width(cr, l, title, t) > room) {
        title = valid_utf8(title);
        if (title.size() >= 3 && title.compare(title.size() - 3, 3, "\u2026") == 0) title.resize(title.size() - 3);
        while (!title.empty() && (static_cast<unsigned char>(title.back()) & 0xc0) == 0x80) title.pop_back();
        if (!title.empty()) title.pop_back();
        title += "\u2026";
    }
    put_text(cr, l, title, l.left, l.top - 0.7 * l.em, t, align::left);
}


}  // namespace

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

    // The table's columns, as wide as their widest cell.
    table_cells t = table_of(f);
    double x = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        double w = 0;
        for (std::size_t r = 0; r < t.rows.size(); ++r)
            w = std::max(w, text_width(m.cr, l, t.rows[r][c], cell_style(r, f.has_ranges)));
        x += (c == 0 ? 0 : 1.0 * em) + w;
        l.table_edge[c] = x;
    }
    const double table_w = l.table_edge[3], table_h = table_height(f, em);
    double legend_w = 0, legend_h = 0;
    each_legend_entry(f, [&](const std::string& text, auto) {
        legend_w = std::max(legend_w, (legend_symbol + legend_gap) * em + text_width(m.cr, l, text, text_style{}));
        legend_h += line_step * em;
    });
    auto caption_in = [&](double w) {
        std::vector<std::string> lines;
        for (const std::string& c : f.caption)
            for (const std::string& line : wrap(m.cr, l, c, text_style{}, w)) lines.push_back(line);
        return lines;
    };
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
    set(cr, white);
    cairo_paint(cr);
    draw_plot(cr, f, l);
    draw_axes(cr, f, l);
    draw_title(cr, f, l);

    double y = draw_caption(cr, l, l.panel_top);
    y = draw_legend(cr, f, l, y + 0.6 * l.em);
    draw_table(cr, f, l, l.table_top > 0 ? l.table_top : y + 0.8 * l.em);
}

void release_font_caches()
{
    cairo_debug_reset_static_data();
    FcFini();
}
