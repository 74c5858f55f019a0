// SPDX-License-Identifier: Apache-2.0
// Where the plot and the panel go: equal decades, the legend inside the plot
// where it covers nothing drawn, the caption and the table beside or under
// the plot, whichever arrangement gives the plot a fair share of the picture
// with the most of the panel; what does not fit is left out and named.
#include "figure_layout.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "figure_parts.h"

using namespace figure_parts;

namespace {

// The share of the picture the plot's frame should have at least; parts of
// the panel are left out before the plot gets less.
constexpr double fair_share = 0.35;

// The plot in the room left..right, top..bottom: as large as equal decades
// allow, at the room's top, centred across.
void place_plot(figure_layout& l, double left, double right, double top, double bottom)
{
    double decade = std::max(0.0, std::min((right - left) / (l.log_x1 - l.log_x0),
                                           (bottom - top) / (l.log_y1 - l.log_y0)));
    double w = decade * (l.log_x1 - l.log_x0), h = decade * (l.log_y1 - l.log_y0);
    l.left = left + (right - left - w) / 2;
    l.right = l.left + w;
    l.top = top;
    l.bottom = l.top + h;
}

double plot_area(const figure_layout& l) { return std::max(0.0, l.right - l.left) * std::max(0.0, l.bottom - l.top); }

// Everything the plot draws that a legend inside it must not cover, as
// points on the plot: the readings' markers, the curves, the staircases'
// steps and risers (sampled). A new drawing in the plot adds its points here.
std::vector<std::pair<double, double>> drawn_points(const figure_data& f, const figure_layout& l)
{
    std::vector<std::pair<double, double>> points;
    auto add = [&](double x, double rho) {
        if (x > 0 && rho > 0) points.emplace_back(map_x(l, x), map_y(l, rho));
    };
    for (int i = 1; i <= f.snd.n; ++i) {
        const measurement& m = f.snd.m[static_cast<std::size_t>(i)];
        add(plotted_x(f, m), m.observed);
        add(plotted_x(f, m), m.calculated);
        if (m.shift > 0) add(plotted_x(f, m), m.observed / m.shift);
        if (m.error > 0) {
            add(plotted_x(f, m), m.observed * (1 + m.error));
            add(plotted_x(f, m), m.observed / (1 + m.error));
        }
    }
    for (const auto& piece : f.curve)
        for (const curve_point_xy& p : piece) add(p.x, p.rho);
    for (const auto& piece : f.smooth_curve)
        for (const curve_point_xy& p : piece) add(p.x, p.rho);
    const double step = 0.25 * l.em;
    auto line = [&](double x0, double y0, double x1, double y1) {
        const int n = 1 + static_cast<int>(std::hypot(x1 - x0, y1 - y0) / step);
        for (int k = 0; k <= n; ++k)
            points.emplace_back(x0 + (x1 - x0) * k / n, y0 + (y1 - y0) * k / n);
    };
    // The smooth model's steps, where one is drawn.
    for (std::size_t k = 0; f.has_smooth && k < f.smooth.top.size(); ++k) {
        const double y = map_y(l, std::pow(10.0, f.smooth.log_rho[k]));
        const double x0 = k == 0 ? l.left : map_x(l, f.smooth.top[k]);
        const double x1 = k + 1 < f.smooth.top.size() ? map_x(l, f.smooth.top[k + 1]) : l.right;
        line(std::clamp(x0, l.left, l.right), y, std::clamp(x1, l.left, l.right), y);
    }
    const layer_model& m = f.model;
    double x = l.left;
    for (int i = 1; i <= m.nl; ++i) {
        const double y = map_y(l, m.r[static_cast<std::size_t>(i)]);
        const double x_end = i < m.nl ? map_x(l, m.d[static_cast<std::size_t>(i)]) : l.right;
        line(std::clamp(x, l.left, l.right), y, std::clamp(x_end, l.left, l.right), y);
        if (i < m.nl) line(x_end, y, x_end, map_y(l, m.r[static_cast<std::size_t>(i + 1)]));
        x = x_end;
    }
    return points;
}

// The legend in columns (1 or 2) where its box covers none of the drawn
// points: first the four
// corners of the plot (top right, top left, bottom right, bottom left), then
// along its top and its bottom edge; false when no place is free or the
// box is larger than the plot.
bool legend_in_the_plot(const figure_data& f, figure_layout& l, const panel_size& p, int columns)
{
    const double em = l.em, inset = 0.4 * em;
    const double rows = columns == 2 ? (p.legend_entries + 1) / 2 : p.legend_entries;
    const double step = p.legend_entries > 0 ? p.legend_height / p.legend_entries : 0;
    const double w = columns * p.legend_width + (columns - 1) * em + 2 * legend_inset * em;
    const double h = rows * step + (2 * legend_inset - 0.4) * em;
    if (w > l.right - l.left - 2 * inset || h > l.bottom - l.top - 2 * inset) return false;
    const std::vector<std::pair<double, double>> points = drawn_points(f, l);
    const double clear = 0.5 * em;  // a marker's size and some white round it
    const double x_left = l.left + inset, x_right = l.right - inset - w;
    const double y_top = l.top + inset, y_bottom = l.bottom - inset - h;
    std::vector<std::pair<double, double>> places = {
        {x_right, y_top}, {x_left, y_top}, {x_right, y_bottom}, {x_left, y_bottom}};
    for (double y0 : {y_top, y_bottom})
        for (double x0 = x_left + em; x0 < x_right; x0 += em) places.emplace_back(x0, y0);
    for (const auto& [x0, y0] : places) {
        bool covers = false;
        for (const auto& [x, y] : points)
            if (x > x0 - clear && x < x0 + w + clear && y > y0 - clear && y < y0 + h + clear) {
                covers = true;
                break;
            }
        if (covers) continue;
        l.legend_inside = true;
        l.legend_columns = columns;
        l.legend_left = x0, l.legend_right = x0 + w;
        l.legend_top = y0, l.legend_bottom = y0 + h;
        return true;
    }
    return false;
}

// What one arrangement shows and where its panel goes.
enum class place { beside, split, below };
struct arrangement {
    place where;
    bool caption, legend, legend_inside, table, ranges;
    int columns;
    bool title_beside = false;  // beside only: the title at the top of the column
};

// How much of the panel an arrangement keeps: the caption before the
// legend before the table before its ranges before its thickness column.
int kept(const figure_data& f, const arrangement& a)
{
    return (a.caption ? 16 : 0) + (a.legend ? 8 : 0) + (a.table ? 4 : 0) +
           (a.table && a.ranges && f.has_ranges ? 2 : 0) + (a.table && a.columns == 4 ? 1 : 0);
}

}  // namespace

figure_layout layout_figure(const figure_data& f, double width, double height, double units_per_point,
                            double font_size)
{
    figure_layout base;
    base.width = width;
    base.height = height;
    base.scale = units_per_point;
    base.em = font_size * units_per_point;
    const double em = base.em, edge = margin * base.scale;
    base.log_x0 = std::log10(f.x.min);
    base.log_x1 = std::log10(f.x.max);
    base.log_y0 = std::log10(f.y.min);
    base.log_y1 = std::log10(f.y.max);
    measurer m;

    // The room the axes' numbers and titles take around the plot.
    const double room_left = edge + 2.4 * em + 0.9 * em + widest_y_label(m.cr, base) - 0.2 * em;
    const double room_top = edge + 2.1 * em;  // the title
    const double room_below = 3.3 * em;       // numbers and title of the x axis
    const double room_right = edge + 1.4 * em;  // half the last number
    const double gap = 1.2 * em;

    auto lay_out = [&](const arrangement& a) {
        figure_layout l = base;
        l.caption_shown = a.caption;
        l.legend_shown = a.legend;
        l.table_shown = a.table;
        l.table_ranges_shown = a.ranges;
        l.table_columns = a.columns;
        const panel_size p = measure_panel(m.cr, f, l);
        const double table_w = a.table ? p.table_width : 0, table_h = a.table ? p.table_height : 0;
        const bool legend_out = a.legend && !a.legend_inside;
        const double legend_w = legend_out ? p.legend_width : 0, legend_h = legend_out ? p.legend_height : 0;
        auto caption_in = [&](double w) {
            return a.caption ? caption_lines(m.cr, f, l, w) : std::vector<std::string>{};
        };
        auto text_height = [&](const figure_layout& c) {
            double h = static_cast<double>(c.caption_lines.size()) * line_step * em;
            if (legend_out) h += (h > 0 ? 0.6 * em : 0) + legend_h;
            return h;
        };
        const double bottom_edge = height - edge;
        bool fits = true;
        switch (a.where) {
        case place::beside: {
            // A column right of the plot: the title (of a tall plot), the
            // caption, the legend, the table.
            double column = std::max(table_w, legend_w);
            if (a.caption && column < 12 * em) column = std::max(column, std::min(16 * em, width / 3));
            if (a.title_beside && column == 0) {
                // The title alone: the width a plot as tall as the picture
                // allows leaves, but at least its longest word.
                const double plot_h = height - room_below - edge - (edge + 0.6 * em);
                const double plot_w = plot_h * (l.log_x1 - l.log_x0) / (l.log_y1 - l.log_y0);
                double widest_word = 0;
                for (const std::string& word : wrap(m.cr, l, f.title, text_style{title_size, true}, 0))
                    widest_word = std::max(widest_word, text_width(m.cr, l, word, text_style{title_size, true}));
                column = std::max(widest_word, width - room_left - plot_w - room_right - gap);
            }
            l.caption_lines = caption_in(column);
            double title_h = 0;
            const double top = a.title_beside ? edge + 0.6 * em : room_top;
            if (a.title_beside) {
                const text_style t{title_size, true};
                for (const std::string& line : wrap(m.cr, l, f.title, t, column))
                    l.title_lines.push_back(fitted_title(m.cr, l, line, t, column));
                title_h = static_cast<double>(l.title_lines.size()) * 1.2 * title_size * em;
            }
            double column_h = title_h + text_height(l) +
                              (a.table ? (text_height(l) + title_h > 0 ? 0.8 * em : 0) + table_h : 0);
            double right = column > 0 ? width - room_right - gap - column : width - room_right;
            place_plot(l, room_left, right, top, height - room_below - edge);
            l.panel_left = l.right + (column > 0 ? gap + room_right - edge : 0);
            l.panel_right = l.panel_left + column;
            l.table_left = l.panel_left;
            l.panel_top = l.top + 0.8 * em + title_h;
            l.table_top = 0;
            if (a.title_beside) {
                l.title_beside = true;
                l.title_x = l.panel_left;
                l.title_y = l.top + 0.95 * title_size * em;
                l.panel_top += 0.3 * em;
            }
            fits = column_h == 0 || (l.panel_top - title_h + column_h <= bottom_edge + 0.8 * em &&
                                     l.panel_right <= width - edge + 1e-9);
            break;
        }
        case place::split: {
            // The table beside the plot, the caption and the legend under it.
            if (!a.table) {
                l.fits = false;
                return l;
            }
            double text_w = width - 2 * edge - gap - table_w;
            l.caption_lines = caption_in(text_w);
            double text_h = text_height(l);
            place_plot(l, room_left, width - room_right - gap - table_w, room_top,
                       height - room_below - text_h - edge - (text_h > 0 ? 0.4 * em : 0));
            l.table_left = width - edge - table_w;
            l.table_top = l.top + 0.8 * em;
            l.panel_left = edge + 0.2 * em;
            l.panel_right = l.panel_left + text_w;
            l.panel_top = l.bottom + room_below + 1.0 * em;
            fits = legend_w <= text_w && l.table_top + table_h <= bottom_edge + 0.8 * em &&
                   (text_h == 0 || l.panel_top - em + text_h <= bottom_edge + 1e-9) &&
                   l.right + room_right <= l.table_left;
            break;
        }
        case place::below: {
            // Under the plot: the caption and the legend at the left and the
            // table at the right, or all in one column.
            l.panel_below = true;
            double full = width - 2 * edge;
            bool side_by_side = a.table && legend_w + gap + table_w <= full;
            double text_w = side_by_side ? full - gap - table_w : full;
            l.caption_lines = caption_in(std::max(text_w, legend_w));
            double text_h = text_height(l);
            double panel_h = side_by_side ? std::max(text_h, table_h)
                                          : text_h + (a.table ? (text_h > 0 ? 0.8 * em : 0) + table_h : 0);
            place_plot(l, room_left, width - room_right, room_top,
                       height - room_below - panel_h - edge - (panel_h > 0 ? 0.4 * em : 0));
            l.panel_left = edge + 0.2 * em;
            l.panel_right = l.panel_left + text_w;
            l.panel_top = l.bottom + room_below + 1.0 * em;
            if (side_by_side) {
                l.table_left = width - edge - table_w;
                l.table_top = l.panel_top;
            } else {
                l.table_left = l.panel_left;
                l.table_top = text_h > 0 ? 0 : l.panel_top;
            }
            fits = panel_h == 0 || l.panel_top - em + panel_h <= bottom_edge + 1e-9;
            break;
        }
        }
        l.fits = fits && plot_area(l) > 0;
        if (a.legend && a.legend_inside && !legend_in_the_plot(f, l, p, 1) && !legend_in_the_plot(f, l, p, 2))
            l.fits = false;
        return l;
    };

    // Every arrangement; the best keeps the most of the panel with a fair
    // share for the plot, the larger plot at a tie.
    const double picture = width * height;
    figure_layout best;
    int best_kept = -1;
    bool best_fair = false;
    for (int where_title = 0; where_title < 4; ++where_title)  // beside, beside with the title, split, below
        for (bool caption : {true, false})
            for (int legend = 0; legend < 3; ++legend)  // inside, outside, none
                for (int table = 0; table < 4; ++table) {  // whole, compact, compact without ranges, none
                    const place where = where_title < 2 ? place::beside : where_title == 2 ? place::split : place::below;
                    arrangement a{where, caption, legend < 2, legend == 0, table < 3, table < 2,
                                  table == 0 ? 4 : 3, where_title == 1};
                    figure_layout l = lay_out(a);
                    if (!l.fits) continue;
                    const bool fair = plot_area(l) >= fair_share * picture;
                    const int k = kept(f, a);
                    // Without a fair share, the largest plot, and at (nearly)
                    // the same size the one that keeps the most.
                    const double a_new = plot_area(l), a_best = plot_area(best);
                    const bool larger = a_new > a_best * 1.005, same = !larger && a_new >= a_best * 0.995;
                    const bool better =
                        best_kept < 0 || (fair && !best_fair) ||
                        (fair && best_fair && (k > best_kept || (k == best_kept && a_new > a_best))) ||
                        (!fair && !best_fair && (larger || (same && k > best_kept)));
                    if (!better) continue;
                    best = l;
                    best_kept = k;
                    best_fair = fair;
                }
    if (best_kept < 0) {
        // Not even the plot alone fits: it is drawn as large as it goes.
        best = lay_out({place::beside, false, false, false, false, false, 3});
        best.fits = false;
        best_kept = 0;
    }
    // The title over the plot, smaller when it is long (not under the body),
    // cut at a word when even that does not fit the picture.
    if (best.title_beside) {
        best.title_text = f.title;
        for (const std::string& line : best.title_lines)
            best.title_cut = best.title_cut || line.find("\u2026") != std::string::npos;
    } else {
        // Over the plot from its left edge; a title too long for that starts
        // at the picture's left edge.
        text_style t{title_size, true};
        double x = best.left, room = best.width - best.left - edge;
        double w = text_width(m.cr, best, f.title, t);
        if (w > room) x = edge, room = best.width - 2 * edge;
        if (w > room) t.size = std::max(1.0, title_size * room / w);
        best.title_size = t.size;
        best.title_text = fitted_title(m.cr, best, f.title, t, room);
        best.title_cut = best.title_text != valid_utf8(f.title);
        best.title_lines = {best.title_text};
        best.title_x = x;
        best.title_y = best.top - 0.7 * best.em;
    }
    if (!best.caption_shown) best.left_out.push_back("the caption");
    if (!best.legend_shown) best.left_out.push_back("the legend");
    if (!best.table_shown) best.left_out.push_back("the layer table");
    else if (f.has_ranges && !best.table_ranges_shown) best.left_out.push_back("the layer table's ranges");
    return best;
}

double body_size_for(double width_points, double height_points, double body)
{
    const double default_width = 16 / 2.54 * 72, default_height = 12 / 2.54 * 72;
    return std::clamp(body * std::min(width_points / default_width, height_points / default_height),
                      std::min(7.0, body), body);
}
