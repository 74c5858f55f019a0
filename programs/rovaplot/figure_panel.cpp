// SPDX-License-Identifier: Apache-2.0
// The panel beside or under the plot: the caption, the legend of every
// mark drawn, and the layer table with its ranges and bound marks.
#include <algorithm>
#include <array>
#include <cstdio>

#include "figure_parts.h"
#include "figure_smooth.h"

namespace figure_parts {

namespace {

// The table a little smaller than the body, so that it goes beside or under
// a plot of a fair size
// (and the legend) 0.85 of the body, but never under 6 pt unless the body is.
double small_of(const figure_layout& l) { return std::clamp(6.0 * l.scale / l.em, 0.85, 1.0); }
text_style legend_text(const figure_layout& l) { return {small_of(l)}; }
text_style table_head(const figure_layout& l) { return {small_of(l), true}; }
text_style table_body(const figure_layout& l) { return {small_of(l)}; }
text_style table_range_style(const figure_layout& l) { return {small_of(l), false, true, note}; }

// Decides whether the legend explains the range signs. Held ranges are passed over because
// range_text prints them as "held", without a sign.
bool any_open_range(const figure_data& f)
{
    if (!f.has_ranges) return false;
    for (int i = 1; i <= f.model.nl; ++i) {
        const table_range& r = f.ranges.r[static_cast<std::size_t>(i)];
        const table_range& d = f.ranges.d[static_cast<std::size_t>(i)];
        if (!r.held && (r.low_at_bound || r.high_at_bound)) return true;
        // The last layer has no lower interface, so its depth range is not considered.
        if (i < f.model.nl && !d.held && (d.low_at_bound || d.high_at_bound)) return true;
    }
    return false;
}

// Resistivities are checked for every layer, depths only for layers above the last, as in
// draw_bound_marks.
bool any_bound(const figure_data& f)
{
    for (int i = 1; i <= f.model.nl; ++i)
        if (f.r_bound[static_cast<std::size_t>(i)] != at_bound::no ||
            (i < f.model.nl && f.d_bound[static_cast<std::size_t>(i)] != at_bound::no))
            return true;
    return false;
}

// At or past the right end of the x axis no hatching is drawn, so the legend leaves its entry out
// too.
bool investigation_shown(const figure_data& f)
{
    return f.depth_of_investigation > 0 && f.depth_of_investigation < f.x.max;
}

// The legend's entries: text and symbol, drawn at the text's baseline y.
template <class F>
void each_legend_entry(const figure_data& f, F entry)
{
    if (f.segments.empty())
        entry(f.with_error > 0 ? "observed, \u00b11 s.d." : "observed",
              [&f](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
                  double mid = (x0 + x1) / 2;
                  if (f.with_error > 0) error_bar(cr, l, mid, cy + 0.55 * l.em, cy - 0.55 * l.em);
                  observed_marker(cr, l, mid, cy);
              });
    // A shifted sounding: each segment by its marker and factor, then the
    // readings as measured.
    for (const shift_segment& g : f.segments) {
        char text[80];
        std::snprintf(text, sizeof text, "MN/2 %g m \u00d7%.3g%s", static_cast<double>(g.inner),
                      static_cast<double>(g.factor), g.reference ? " (ref.)" : "");
        const int shape = g.shape;
        entry(text, [shape](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            observed_marker(cr, l, (x0 + x1) / 2, cy, shape);
        });
    }
    if (!f.segments.empty())
        entry("as measured", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            observed_marker(cr, l, (x0 + x1) / 2, cy, 0, true);
        });
    if (f.masked > 0)
        entry("masked, not in the misfit", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            masked_marker(cr, l, (x0 + x1) / 2, cy);
        });
    entry("calculated", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
        calculated_marker(cr, l, (x0 + x1) / 2, cy);
    });
    entry("model curve", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
        set(cr, black);
        cairo_set_line_width(cr, curve_width * l.scale);
        cairo_move_to(cr, x0, cy);
        cairo_line_to(cr, x1, cy);
        cairo_stroke(cr);
    });
    if (f.has_posterior) {
        entry("posterior density of resistivity (grey)", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x1, 0);
            cairo_pattern_add_color_stop_rgba(p, 0, 0.15, 0.15, 0.15, 0.05);
            cairo_pattern_add_color_stop_rgba(p, 1, 0.15, 0.15, 0.15, 0.85);
            cairo_set_source(cr, p);
            cairo_rectangle(cr, x0, cy - 0.45 * l.em, x1 - x0, 0.9 * l.em);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        });
        entry("5\u201395 % of the earths", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            cairo_set_source_rgb(cr, model.r, model.g, model.b);
            cairo_set_line_width(cr, 0.9 * l.scale);
            const double dash[] = {3 * l.scale, 1.8 * l.scale};
            cairo_set_dash(cr, dash, 2, 0);
            cairo_move_to(cr, x0, cy);
            cairo_line_to(cr, x1, cy);
            cairo_stroke(cr);
            cairo_set_dash(cr, nullptr, 0, 0);
        });
        entry("interface probability", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            cairo_set_source_rgba(cr, model.r, model.g, model.b, 0.55);
            const double w = (x1 - x0) / 5;
            for (int k = 0; k < 4; ++k) {
                const double h = (0.3 + 0.2 * (k % 3)) * l.em;
                cairo_rectangle(cr, x0 + (k + 0.5) * w, cy + 0.45 * l.em - h, 0.8 * w, h);
            }
            cairo_fill(cr);
        });
        entry("calculated, 5\u201395 % of the earths", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            cairo_set_source_rgba(cr, 0.85, 0.45, 0.10, 0.35);
            cairo_rectangle(cr, x0, cy - 0.45 * l.em, x1 - x0, 0.9 * l.em);
            cairo_fill(cr);
        });
    }
    if (!f.has_posterior)
    entry("layer model", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
        double mid = (x0 + x1) / 2, h = 0.35 * l.em;
        cairo_set_source_rgb(cr, model.r, model.g, model.b);
        cairo_set_line_width(cr, model_width * l.scale);
        cairo_move_to(cr, x0, cy + h);
        cairo_line_to(cr, mid, cy + h);
        cairo_line_to(cr, mid, cy - h);
        cairo_line_to(cr, x1, cy - h);
        cairo_stroke(cr);
    });
    if (f.has_smooth) {
        entry("smooth model: resistivity", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            smooth_legend_symbol(cr, l, x0, x1, cy, false);
        });
        entry("smooth model curve", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            smooth_legend_symbol(cr, l, x0, x1, cy, true);
        });
    }
    if (f.has_ranges)
        entry("equivalence range", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            cairo_set_source_rgba(cr, band.r, band.g, band.b, 0.6);
            cairo_rectangle(cr, x0, cy - 0.45 * l.em, x1 - x0, 0.9 * l.em);
            cairo_fill(cr);
        });
    if (any_bound(f))
        entry("at a bound of the fit", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            double mid = (x0 + x1) / 2, a = bound_side * l.scale;
            triangle(cr, l, mid - 0.8 * a, cy - a / 2, 0, -1);
            triangle(cr, l, mid + 0.8 * a, cy + a / 2, 0, 1);
        });
    if (any_open_range(f))
        entry("range to a bound of the fit", [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
            put_text(cr, l, "\u2264 \u2265", (x0 + x1) / 2, cy + 0.35 * l.em, table_range_style(l), align::centre);
        });
    if (investigation_shown(f))
        entry((f.investigation_from_index ? "beyond the DOI (index), " : "beyond the DOI, ") +
                  short_number(f.depth_of_investigation) + " m",
              [](cairo_t* cr, const figure_layout& l, double x0, double x1, double cy) {
                  hatch_lines(cr, l, x0, cy - 0.45 * l.em, x1, cy + 0.45 * l.em);
              });
}

constexpr double legend_symbol = 2.4, legend_gap = 0.7;  // body sizes

// A range; an end that reaches a bound of the fit, where the range may go
// on beyond it, is marked "\u2264" (the low end) or "\u2265" (the high end).
std::string range_text(const table_range& p)
{
    // Tested first, so a held value never shows numbers or bound signs.
    if (p.held) return "held";
    // Written as a negation so that an empty range and one with a NaN end both give a blank cell.
    if (!(p.high > p.low)) return "";
    return (p.low_at_bound ? "\u2264" : "") + short_number(p.low) + "\u2013" +
           (p.high_at_bound ? "\u2265" : "") + short_number(p.high);
}

// The arrows point as the triangles on the plot do: right or left for a depth, which runs along x,
// and up or down for a resistivity.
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

// Built anew for measuring and for drawing from the same data, so the column widths fit the text
// that is drawn. Layers count from 1, and index 0 of the model's arrays is not read.
table_cells table_of(const figure_data& f)
{
    table_cells t;
    t.rows.push_back({"layer", "depth", "thickness", "resistivity"});
    t.rows.push_back({"", "(m)", "(m)", "(ohm-m)"});
    const layer_model& m = f.model;
    auto at = [](const auto& a, int k) { return a[static_cast<std::size_t>(k)]; };
    for (int i = 1; i <= m.nl; ++i) {
        bool last = i == m.nl;
        // The top of a layer is the bottom of the one above, or the surface for the first. Bottoms
        // at 2 and 5 give layer 2 a thickness of 3.
        double top = i == 1 ? 0.0 : at(m.d, i - 1);
        // The last layer goes down without end: its depth cell stays blank and its thickness is
        // infinite.
        t.rows.push_back({std::to_string(i), last ? "" : short_number(at(m.d, i)) + bound_text(at(f.d_bound, i), true),
                          last ? "\u221e" : short_number(at(m.d, i) - top),
                          short_number(at(m.r, i)) + bound_text(at(f.r_bound, i), false)});
        // The thickness column stays blank here, as ranges exist for depths and resistivities
        // only.
        if (f.has_ranges)
            t.rows.push_back({"", last ? "" : range_text(at(f.ranges.d, i)), "", range_text(at(f.ranges.r, i))});
    }
    return t;
}

// The table as the layout shows it: the compact one has no thickness (its
// resistivity moves into the third column), and the ranges' lines may be
// left out.
bool ranges_in_table(const figure_data& f, const figure_layout& l) { return f.has_ranges && l.table_ranges_shown; }

table_cells table_of(const figure_data& f, const figure_layout& l)
{
    table_cells t = table_of(f);
    if (!ranges_in_table(f, l) && f.has_ranges) {
        table_cells without;
        for (std::size_t r = 0; r < t.rows.size(); ++r)
            if (r < 2 || (r - 2) % 2 == 0) without.rows.push_back(t.rows[r]);
        t = without;
    }
    if (l.table_columns == 3)
        for (auto& row : t.rows) row[2] = row[3], row[3].clear();
    return t;
}



text_style cell_style(const figure_layout& l, std::size_t row, bool has_ranges)
{
    if (row == 0) return table_head(l);
    if (row == 1) return table_body(l);
    return has_ranges && (row - 2) % 2 == 1 ? table_range_style(l) : table_body(l);
}

double table_height(const figure_data& f, const figure_layout& l)
{
    return small_of(l) * (2 * 1.2 + 0.5 + f.model.nl * (ranges_in_table(f, l) ? 2.5 : line_step)) * l.em;
}

}  // namespace

panel_size measure_panel(cairo_t* cr, const figure_data& f, figure_layout& l)
{
    panel_size p;
    const double em = l.em;
    // The table's columns, as wide as their widest cell.
    table_cells t = table_of(f, l);
    const std::size_t columns = static_cast<std::size_t>(l.table_columns);
    double x = 0;
    for (std::size_t c = 0; c < 4; ++c) {
        double w = 0;
        for (std::size_t r = 0; r < t.rows.size() && c < columns; ++r)
            w = std::max(w, text_width(cr, l, t.rows[r][c], cell_style(l, r, ranges_in_table(f, l))));
        if (c < columns) x += (c == 0 ? 0 : 0.9 * em) + w;
        l.table_edge[c] = x;
    }
    p.table_width = l.table_edge[3];
    p.table_height = table_height(f, l);
    each_legend_entry(f, [&](const std::string& text, auto) {
        p.legend_width = std::max(p.legend_width, (legend_symbol + legend_gap) * small_of(l) * em +
                                                      text_width(cr, l, text, legend_text(l)));
        p.legend_height += line_step * small_of(l) * em;
        ++p.legend_entries;
    });
    return p;
}

// Wraps each caption entry by itself, so a new entry starts on a new line.
std::vector<std::string> caption_lines(cairo_t* cr, const figure_data& f, const figure_layout& l, double width)
{
    std::vector<std::string> lines;
    for (const std::string& c : f.caption)
        for (const std::string& line : wrap(cr, l, c, text_style{}, width)) lines.push_back(line);
    return lines;
}

// Takes the first baseline and returns the one after the last line, from which draw_figure places
// the legend. With no lines y comes back unchanged.
double draw_caption(cairo_t* cr, const figure_layout& l, double y)
{
    for (const std::string& line : l.caption_lines) {
        put_text(cr, l, line, l.panel_left, y, text_style{}, align::left);
        y += line_step * l.em;
    }
    return y;
}

double draw_legend(cairo_t* cr, const figure_data& f, const figure_layout& l, double y)
{
    double x0 = l.panel_left;
    if (l.legend_inside) {
        // A white box with a thin frame, the entries inside it.
        cairo_save(cr);
        cairo_rectangle(cr, l.legend_left, l.legend_top, l.legend_right - l.legend_left,
                        l.legend_bottom - l.legend_top);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.92);
        cairo_fill_preserve(cr);
        set(cr, grid_major);
        cairo_set_line_width(cr, 0.4 * l.scale);
        cairo_stroke(cr);
        cairo_restore(cr);
        x0 = l.legend_left + legend_inset * l.em;
        y = l.legend_top + legend_inset * l.em + 0.8 * small_of(l) * l.em;
    }
    // Inside the plot the legend may stand in two columns: the first half
    // of the entries, then the rest beside them.
    int count = 0;
    each_legend_entry(f, [&](const std::string&, auto) { ++count; });
    const int per_column = l.legend_inside && l.legend_columns == 2 ? (count + 1) / 2 : count;
    const double column_width = l.legend_inside && l.legend_columns == 2
                                    ? (l.legend_right - l.legend_left - 2 * legend_inset * l.em + l.em) / 2
                                    : 0;
    const double first_y = y;
    int k = 0;
    double last_y = y;
    each_legend_entry(f, [&](const std::string& text, auto symbol) {
        const int column = k / per_column;
        const double cx0 = x0 + column * column_width, cx1 = cx0 + legend_symbol * small_of(l) * l.em;
        const double cy = first_y + (k % per_column) * line_step * small_of(l) * l.em;
        symbol(cr, l, cx0, cx1, cy - 0.35 * small_of(l) * l.em);
        put_text(cr, l, text, cx1 + legend_gap * small_of(l) * l.em, cy, legend_text(l), align::left);
        last_y = std::max(last_y, cy + line_step * small_of(l) * l.em);
        ++k;
    });
    return last_y;
}

void draw_table(cairo_t* cr, const figure_data& f, const figure_layout& l, double y)
{
    const double em = l.em, x = l.table_left;
    const bool ranges = ranges_in_table(f, l);
    table_cells t = table_of(f, l);
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
        for (std::size_t c = 0; c < static_cast<std::size_t>(l.table_columns); ++c)
            put_text(cr, l, t.rows[r][c], x + l.table_edge[c], y, cell_style(l, r, ranges), align::right);
        if (r == 1) {
            // The rule under the heading.
            set(cr, black);
            cairo_set_line_width(cr, 0.5 * l.scale);
            const double body = small_of(l) * em;
            cairo_move_to(cr, x, y + 0.45 * body);
            cairo_line_to(cr, x + l.table_edge[3], y + 0.45 * body);
            cairo_stroke(cr);
            y += 0.5 * body;
        }
        bool range_next = ranges && r >= 2 && (r - 2) % 2 == 0;
        y += (r < 2 ? 1.2 : range_next ? 1.2 : ranges ? 1.3 : line_step) * small_of(l) * em;
    }
}

}  // namespace figure_parts
