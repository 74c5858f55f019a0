// SPDX-License-Identifier: Apache-2.0
#include "smooth_section_table.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string_view>

#include "file_error.h"
#include "tab_table_cells.h"
#include "number_scan.h"
#include "text_lines.h"

namespace {

constexpr const char* header =
    "station\tposition\televation\tlayer\ttop\tbottom\tlog10_rho\tresistivity\tindex\t"
    "investigation_depth\trms\tchi_square";
constexpr std::size_t field_count = 12;
constexpr std::size_t most_layers = 60;  // the thin layers of a smooth fit

}  // namespace

std::string smooth_section_text(const std::vector<smooth_section_station>& stations)
{
    std::string out = std::string(header) + '\n';
    for (const smooth_section_station& s : stations)
        for (std::size_t k = 0; k < s.top.size(); ++k) {
            const bool last = k + 1 == s.top.size();
            out += s.name + '\t' + tab_table_number(s.position) + '\t' + (s.has_elevation ? tab_table_number(s.elevation) : "") +
                   '\t' + std::to_string(k + 1) + '\t' + tab_table_number(s.top[k]) + '\t' +
                   (last ? "" : tab_table_number(s.top[k + 1])) + '\t' + tab_table_number(s.log_rho[k]) + '\t' +
                   tab_table_number(std::pow(10.0, s.log_rho[k])) + '\t' + (s.index.empty() ? "" : tab_table_number(s.index[k])) +
                   '\t' + (s.has_investigation ? tab_table_number(s.investigation_depth) : "") + '\t' + tab_table_number(s.rms) +
                   '\t' + tab_table_number(s.chi_square) + '\n';
        }
    return out;
}

bool is_smooth_section_table(const std::string& name)
{
    std::ifstream in(name);
    std::string first;
    if (!std::getline(in, first)) return false;
    if (!first.empty() && first.back() == '\r') first.pop_back();
    return trim_blanks(first) == header;
}

std::vector<smooth_section_station> read_smooth_section(const std::string& name)
{
    text_file f = open_text_file(name);
    text_line line = require_line(f, "the header");
    if (trim_blanks(line.text) != header)
        throw_line_error(name, line.number,
                         "this is not a smooth section table (the header should read: " + std::string(header) + ")");
    std::vector<smooth_section_station> out;
    while (read_line(f, line)) {
        if (trim_blanks(line.text).empty()) continue;
        const std::vector<std::string> c = tab_table_cells(line.text);
        if (c.size() != field_count)
            throw_line_error(name, line.number,
                             "the row should hold " + std::to_string(field_count) +
                                 " tab-separated fields, found " + std::to_string(c.size()));
        const double layer_field = tab_table_read_number(line, c[3], "layer");
        if (!(layer_field >= 1 && layer_field <= static_cast<double>(most_layers)) ||
            layer_field != std::floor(layer_field))
            throw_line_error(name, line.number, "the layer " + c[3] + " is not a layer number from 1 to " +
                                                    std::to_string(most_layers));
        const int layer = static_cast<int>(layer_field);
        if (layer == 1) {
            smooth_section_station s;
            s.name = c[0];
            s.position = tab_table_read_number(line, c[1], "position");
            s.has_elevation = !c[2].empty();
            if (s.has_elevation) s.elevation = tab_table_read_number(line, c[2], "elevation");
            s.has_investigation = !c[9].empty();
            if (s.has_investigation) s.investigation_depth = tab_table_read_number(line, c[9], "investigation_depth");
            if (s.has_investigation && !(s.investigation_depth > 0))
                throw_line_error(name, line.number, "the investigation_depth should be above 0");
            s.rms = tab_table_read_number(line, c[10], "rms");
            s.chi_square = tab_table_read_number(line, c[11], "chi_square");
            if (!out.empty() && !(s.position > out.back().position))
                throw_line_error(name, line.number, "the positions of the stations do not increase");
            out.push_back(s);
        } else if (out.empty() || out.back().name != c[0] ||
                   static_cast<std::size_t>(layer) != out.back().top.size() + 1) {
            throw_line_error(name, line.number, "layer " + c[3] + " of station " + c[0] +
                                                    " is out of order (the layers of a station follow each other from 1)");
        }
        smooth_section_station& s = out.back();
        const double top = tab_table_read_number(line, c[4], "top");
        if (s.top.empty() ? top != 0 : !(top > s.top.back()))
            throw_line_error(name, line.number, "the tops of station " + s.name + " do not increase from 0");
        if (s.top.size() >= most_layers)
            throw_line_error(name, line.number, "station " + s.name + " has more than " +
                                                    std::to_string(most_layers) + " thin layers");
        s.top.push_back(top);
        const double log_rho = tab_table_read_number(line, c[6], "log10_rho");
        if (!(std::fabs(log_rho) <= 10))
            throw_line_error(name, line.number, "log10_rho " + c[6] + " is beyond 1e-10 to 1e10 ohm-m");
        s.log_rho.push_back(log_rho);
        if (!c[8].empty()) s.index.push_back(tab_table_read_number(line, c[8], "index"));
        if (!s.index.empty() && s.index.size() != s.top.size())
            throw_line_error(name, line.number, "station " + s.name + " gives the index for some layers only");
    }
    if (out.empty()) throw_file_error(name, "the table holds no station");
    for (const smooth_section_station& s : out)
        if (s.top.size() < 2) throw_file_error(name, "the station " + s.name + " has fewer than two layers");
    return out;
}
