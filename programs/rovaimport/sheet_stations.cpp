// SPDX-License-Identifier: Apache-2.0
#include "sheet_stations.h"

#include <algorithm>

#include "column_names.h"
#include "file_error.h"
#include "workbook_table.h"

namespace {

bool names_station(const csv_row& row)
{
    for (const csv_field& f : row.fields)
        if (role_of_name(f.text) == column_role::station) return true;
    return false;
}

bool names_a_column(const csv_row& row)
{
    for (const csv_field& f : row.fields)
        if (role_of_name(f.text) != column_role::none) return true;
    return false;
}

// The table of a sheet without a station column, with one: "station" in
// the header, the sheet's name on every row below it.
csv_table with_station_column(const csv_table& t, const std::string& station)
{
    csv_table out = t;
    bool below = false;
    for (csv_row& row : out.rows) {
        const bool header = !below && names_a_column(row);
        const std::string cell = header ? "station" : below ? station : "";
        row.fields.insert(row.fields.begin(), csv_field{cell, row.line});
        below = below || header;
    }
    return out;
}

std::vector<station_rows> of_every_sheet(const import_options& o)
{
    const std::vector<workbook_sheet> book = workbook_read(o.csv);
    std::vector<station_rows> out;
    for (const workbook_sheet& sheet : book) {
        if (!has_known_header(sheet)) continue;
        const std::string source = sheet_source(o.csv, sheet);
        csv_table t = table_of_sheet(sheet);
        bool own_column = false;
        for (const csv_row& row : t.rows) own_column = own_column || names_station(row);
        if (!own_column) t = with_station_column(t, sheet.name);
        // Positions by the spacing count the stations of every sheet.
        std::vector<station_rows> found = split_stations(source, t, o.position_column, o.spacing);
        for (station_rows& s : found) {
            s.source = source;
            if (o.spacing > 0) s.position = o.spacing * static_cast<double>(out.size());
            out.push_back(std::move(s));
        }
    }
    if (out.empty()) throw_file_error(o.csv, "no sheet has a header naming the columns (such as AB/2, MN/2, rhoa, R)");
    std::stable_sort(out.begin(), out.end(),
                     [](const station_rows& a, const station_rows& b) { return a.position < b.position; });
    for (std::size_t i = 0; i < out.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) {
            if (out[i].name == out[j].name)
                throw_file_error(o.csv, "station " + out[i].name + " is in " + out[j].source + " and in " +
                                            out[i].source);
            if (out[i].position == out[j].position)
                throw_file_error(o.csv, "stations " + out[j].name + " (" + out[j].source + ") and " + out[i].name +
                                            " (" + out[i].source + ") are at the same position");
        }
    return out;
}

}  // namespace

std::vector<station_rows> stations_of_input(const import_options& o)
{
    if (o.all_sheets) return of_every_sheet(o);
    std::string source;
    const csv_table table = read_input_table(o.csv, o.sheet, source);
    std::vector<station_rows> out = split_stations(source, table, o.position_column, o.spacing);
    for (station_rows& s : out) s.source = source;
    return out;
}
