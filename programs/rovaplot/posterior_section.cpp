// SPDX-License-Identifier: Apache-2.0
#include "posterior_section.h"

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <filesystem>
#include <sstream>

#include "file_error.h"
#include "text_lines.h"

std::vector<posterior_cell> read_posterior_table(const std::string& name)
{
    text_file f = open_text_file(name);
    const text_line head = require_line(f, "the header of the posterior table");
    if (head.text.rfind("top\tbottom\tp5\tp50\tp95\tinterface", 0) != 0)
        throw_line_error(name, head.number,
                         "not a posterior table (the header is \"top bottom p5 p50 p95 interface\")");
    std::vector<posterior_cell> cells;
    for (text_line line; read_line(f, line);) {
        if (line.text.find_first_not_of(" \t\r") == std::string::npos) break;
        std::istringstream in(line.text);
        posterior_cell c;
        std::string extra;
        if (!(in >> c.top >> c.bottom >> c.p5 >> c.p50 >> c.p95 >> c.interface) || (in >> extra) ||
            !(c.top >= 0 && c.bottom > c.top) || !(c.p5 > 0 && c.p5 <= c.p50 && c.p50 <= c.p95) ||
            !(c.interface >= 0 && c.interface <= 1) ||
            (!cells.empty() && c.top < cells.back().bottom * (1 - 1e-3)))
            throw_line_error(name, line.number,
                             "not a depth cell (top, bottom below it, the 5, 50 and 95 % resistivity "
                             "increasing, an interface probability from 0 to 1)");
        cells.push_back(c);
    }
    if (cells.empty()) throw_file_error(name, "holds no depth cell");
    return cells;
}

std::string posterior_table_beside(const std::string& report)
{
    std::filesystem::path p(report);
    p.replace_extension(".posterior.tsv");
    return p.string();
}

double veil_of(const posterior_cell& c)
{
    return std::clamp(0.425 * std::log10(c.p95 / c.p5), 0.0, 0.85);
}

void draw_posterior_column(cairo_t* cr, const std::vector<posterior_cell>& cells, double x,
                           double half, double bottom, double line_width,
                           const std::function<double(double)>& y_of,
                           const std::function<void(double)>& colour)
{
    double most = 0;
    for (const posterior_cell& c : cells) most = std::max(most, c.interface);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const posterior_cell& c = cells[i];
        const double y0 = i == 0 ? y_of(0) : y_of(c.top);
        const double y1 = i + 1 == cells.size() ? bottom : std::min(bottom, y_of(c.bottom));
        if (y1 <= y0) continue;
        colour(c.p50);
        cairo_rectangle(cr, x - half, y0, 2 * half, y1 - y0);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, veil_of(c));
        cairo_rectangle(cr, x - half, y0, 2 * half, y1 - y0);
        cairo_fill(cr);
    }
    if (!(most > 0)) return;
    cairo_set_line_width(cr, 2 * line_width);
    for (const posterior_cell& c : cells) {
        const double y = y_of(std::sqrt(c.top * c.bottom));
        if (c.interface <= 0.25 * most || y >= bottom) continue;
        cairo_set_source_rgba(cr, 0, 0, 0, c.interface / most);
        cairo_move_to(cr, x - half, y);
        cairo_line_to(cr, x + half, y);
        cairo_stroke(cr);
    }
}
