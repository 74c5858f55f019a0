// SPDX-License-Identifier: Apache-2.0
// A CSV file holding the soundings of a profile, told apart by a station
// column, turned into one sounding data file per station (named after the
// station, beside the profile file), a profile file listing them with their
// positions (from a position column or evenly spaced) and elevations (from
// an elevation column), and optionally one form file for them all.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "csv_rows.h"
#include "options.h"

struct station_rows {
    std::string name;
    double position = 0;
    bool has_elevation = false;
    double elevation = 0;
    bool has_xy = false;  // from x and y columns
    double x = 0, y = 0;
    csv_table table;  // the rows above the header, the header and this station's rows
    int line = 0;     // the line of its first row
    std::string source;  // the file its rows are from, with the sheet of a workbook
};

// The stations of table t, in the order of their positions: from the column
// named position_column (a column named "position" when it is empty), or,
// with spacing > 0, spacing apart in the order the stations first appear.
// Throws file_error naming the file and line for: no station column, a
// station name that cannot be a file name (station_name_problem), a
// station's rows with differing positions or elevations, positions that are
// not numbers or that two stations share, no position column and no
// spacing.
std::vector<station_rows> split_stations(const std::string& name, const csv_table& t,
                                         const std::string& position_column, double spacing);

// The whole import of the stations read from o.csv (stations_of_input) into
// the profile file o.data; the exit status.
int import_profile(const import_options& o, const std::vector<station_rows>& stations, std::ostream& out,
                   std::ostream& err);
