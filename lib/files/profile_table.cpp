// SPDX-License-Identifier: Apache-2.0
#include "profile_table.h"

#include <cmath>
#include <sstream>
#include <string_view>

#include "file_error.h"
#include "tab_table_cells.h"
#include "number_scan.h"
#include "text_lines.h"
#include "types.h"

namespace {

constexpr const char* old_header =
    "station\tposition\televation\tlayer\ttop\tbottom\tresistivity\tresistivity_low\t"
    "resistivity_high\tbottom_low\tbottom_high\tat_bound\trms\treport";
constexpr std::size_t old_field_count = 14;
constexpr const char* header =
    "station\tposition\televation\tlayer\ttop\tbottom\tresistivity\tresistivity_low\t"
    "resistivity_high\tbottom_low\tbottom_high\tat_bound\trms\treport\tweighted_misfit\tlayers";
constexpr const char* ip_columns = "\tchargeability\tchargeability_low\tchargeability_high\tip_unit\tip_rms";

}  // namespace

std::string profile_table_text(const std::vector<table_station>& stations)
{
    bool ip = false;
    for (const table_station& s : stations) ip = ip || s.has_ip;
    std::string out = std::string(header) + (ip ? ip_columns : "") + '\n';
    for (const table_station& s : stations) {
        for (std::size_t i = 0; i < s.layers.size(); ++i) {
            const table_layer& l = s.layers[i];
            const bool last = i + 1 == s.layers.size();
            out += s.name + '\t' + tab_table_number(s.position) + '\t' +
                   (s.has_elevation ? tab_table_number(s.elevation) : "") + '\t' + std::to_string(i + 1) +
                   '\t' + tab_table_number(l.top) + '\t' + (last ? "" : tab_table_number(l.bottom)) + '\t' +
                   tab_table_number(l.resistivity) + '\t';
            if (l.has_range) {
                out += tab_table_number(l.resistivity_low) + '\t' + tab_table_number(l.resistivity_high) + '\t';
                out += last ? "\t\t" : tab_table_number(l.bottom_low) + '\t' + tab_table_number(l.bottom_high) + '\t';
            } else {
                out += "\t\t\t\t";
            }
            out += l.at_bound + '\t' + tab_table_number(s.rms) + '\t' + s.report + '\t' +
                   (s.weighted ? tab_table_number(s.weighted_misfit) : "") + '\t' +
                   std::to_string(s.layers.size());
            if (ip) {
                out += '\t' + (l.has_chargeability ? tab_table_number(l.chargeability) : "") + '\t';
                out += l.has_chargeability_range ? tab_table_number(l.chargeability_low) + '\t' + tab_table_number(l.chargeability_high)
                                                 : std::string("\t");
                out += '\t' + (s.has_ip ? s.ip_unit + '\t' + tab_table_number(s.ip_rms) : std::string("\t"));
            }
            out += '\n';
        }
    }
    return out;
}

std::vector<table_station> read_profile_table(const std::string& name)
{
    text_file f = open_text_file(name);
    text_line line = require_line(f, "the header");
    const std::string with_ip = std::string(header) + ip_columns;
    const bool ip = trim_blanks(line.text) == with_ip;
    if (trim_blanks(line.text) != header && trim_blanks(line.text) != old_header && !ip)
        throw_line_error(name, line.number,
                         "this is not a profile table (the header should read: " + std::string(header) + ")");
    // The older table ends at report, without the misfit and the count.
    const std::size_t field_count =
        ip ? old_field_count + 7 : trim_blanks(line.text) == header ? old_field_count + 2 : old_field_count;
    std::vector<table_station> out;
    bool open = false;  // the last station's half-space not yet read
    while (read_line(f, line)) {
        if (trim_blanks(line.text).empty()) continue;
        const std::vector<std::string> c = tab_table_cells(line.text);
        if (c.size() != field_count)
            throw_line_error(name, line.number,
                             "the row should hold " + std::to_string(field_count) +
                                 " tab-separated fields, found " + std::to_string(c.size()));
        int layer = 0;
        if (!scan_int(c[3], layer) || layer < 1 || layer > max_layers)
            throw_line_error(name, line.number, "expected a layer number from 1 to " +
                                                    std::to_string(max_layers) + " as the layer, found \"" +
                                                    c[3] + "\"");
        if (layer == 1) {
            if (open)
                throw_line_error(name, line.number, "the station " + out.back().name +
                                                        " ends without its half-space (a row with no bottom)");
            table_station s;
            s.name = c[0];
            s.position = tab_table_read_number(line, c[1], "position");
            s.has_elevation = !c[2].empty();
            if (s.has_elevation) s.elevation = tab_table_read_number(line, c[2], "elevation");
            s.rms = tab_table_read_number(line, c[12], "rms");
            s.report = c[13];
            if (field_count > old_field_count) {
                s.weighted = !c[14].empty();
                if (s.weighted) s.weighted_misfit = tab_table_read_number(line, c[14], "weighted_misfit");
            }
            if (ip && !c[19].empty()) {
                s.has_ip = true;
                s.ip_unit = c[19];
                s.ip_rms = tab_table_read_number(line, c[20], "ip_rms");
            }
            out.push_back(s);
            open = true;
        } else if (!open || out.back().name != c[0] ||
                   static_cast<std::size_t>(layer) != out.back().layers.size() + 1) {
            throw_line_error(name, line.number, "layer " + c[3] + " of station " + c[0] +
                                                    " is out of order (the layers of a station follow each other from 1)");
        }
        table_station& s = out.back();
        table_layer l;
        l.top = tab_table_read_number(line, c[4], "top");
        const bool half_space = c[5].empty();
        if (!half_space) l.bottom = tab_table_read_number(line, c[5], "bottom");
        l.resistivity = tab_table_read_number(line, c[6], "resistivity");
        if (!(l.resistivity > 0))
            throw_line_error(name, line.number, "the resistivity " + c[6] + " should be above 0");
        const double above = s.layers.empty() ? 0.0 : s.layers.back().bottom;
        if (l.top != above || (!half_space && !(l.bottom > l.top)))
            throw_line_error(name, line.number, "the depths of station " + s.name +
                                                    " do not follow each other downwards");
        l.has_range = !c[7].empty();
        if (l.has_range) {
            l.resistivity_low = tab_table_read_number(line, c[7], "resistivity_low");
            l.resistivity_high = tab_table_read_number(line, c[8], "resistivity_high");
            if (!half_space) {
                l.bottom_low = tab_table_read_number(line, c[9], "bottom_low");
                l.bottom_high = tab_table_read_number(line, c[10], "bottom_high");
            }
        }
        l.at_bound = c[11];
        if (ip) {
            l.has_chargeability = !c[16].empty();
            if (l.has_chargeability) l.chargeability = tab_table_read_number(line, c[16], "chargeability");
            l.has_chargeability_range = !c[17].empty();
            if (l.has_chargeability_range) {
                l.chargeability_low = tab_table_read_number(line, c[17], "chargeability_low");
                l.chargeability_high = tab_table_read_number(line, c[18], "chargeability_high");
            }
        }
        s.layers.push_back(l);
        if (half_space) open = false;
    }
    if (open)
        throw_file_error(name, "the station " + out.back().name + " ends without its half-space");
    if (out.empty()) throw_file_error(name, "the table holds no station");
    return out;
}
