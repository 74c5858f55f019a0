// SPDX-License-Identifier: Apache-2.0
// A table of rows read from delimited text turned into the readings of a
// sounding data file: which columns hold the geometry and the values (from
// the header or --columns), the array, the numbers (with a decimal comma or
// point), a Wenner spacing as AB/2 and MN/2, V and I as a resistance, and
// every reading checked as rova checks it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "column_names.h"
#include "csv_rows.h"
#include "sounding_write.h"

enum class import_array { from_columns, schlumberger, wenner, pole_pole, dipole_dipole, four_pole };

struct import_request {
    import_array array = import_array::from_columns;
    char decimal = 0;  // ',' or '.'; 0: told by the file's numbers
    bool have_columns = false;
    std::vector<column_role> columns;  // --columns, in column order
    bool median = false;         // repeats give their median, not their mean
    bool merge_repeats = false;  // rows of the same geometry give one reading
    bool strict = false;         // the first reading that cannot be used refuses the file
    std::string title;           // the sounding's title; "" for the file's own or its name
    std::string station;         // --station NAME: the rows of this station alone ("" every row)
    bool ip_unit_given = false;  // --ip-unit: the unit of the chargeability columns
    ip_unit ip_unit_asked = ip_unit::mv_per_v;
};

struct import_result {
    sounding_data data;
    import_array array = import_array::from_columns;
    std::string values;  // what the values are, e.g. "apparent resistivity in ohm-m"
    int first_line = 0, last_line = 0;  // the lines of the first and last reading
    std::vector<std::string> warnings;  // one a reading left out: file, line, column, value, why
    std::vector<std::string> left_out_notes;  // the same short, "line 5 R3 -0.5", for the file
    int left_out = 0;                   // readings (single values) left out
    int rows_left_out = 0;              // rows that gave no reading at all
    int merged = 0;                     // rows merged into an earlier one of the same geometry
    int most_repeats = 1;               // the most values one reading was made of
    std::vector<std::string> units;     // the units applied, "V in mV", "AB/2 in ft (to m)"
    char decimal = '.';                 // the decimal mark the numbers were read with
    std::vector<std::string> pairs;     // with repeated V or I: each resistance, "V1 / I"
    std::string station;                // the station the rows belong to, "" when none is named
};

// The readings of table t, read from the file called name (for messages and
// the title). Throws file_error naming the file, and the line and column
// where one is to blame, when the columns or a row cannot be used, and when
// the station column names more than one station and req.station does not
// choose one (a station cell left blank belongs to the station above it).
import_result import_table(const std::string& name, const csv_table& t, const import_request& req);

// "schlumberger", "wenner", "pole-pole", "dipole-dipole", "four-pole".
bool parse_array_name(std::string_view name, import_array& out);
// "line 3" or "lines 2 to 26".
std::string line_span(int first, int last);

// "Schlumberger", "Wenner", ... for messages and the file's notes.
std::string array_title(import_array a);

// Reads one field as a number with the given decimal mark ('.' or ',').
// False with the reason in problem.
bool read_number(std::string_view text, char decimal, float& out, std::string& problem);
// The same number in double precision, for values that are scaled or
// divided before they are rounded to a reading.
bool read_number(std::string_view text, char decimal, double& out, std::string& problem);

// The decimal mark of table t told by its numbers: ',' when some number has
// a decimal comma, '.' when some has a point; the delimiter's usual mark
// (a comma for semicolons and tabs) when no number says. Throws file_error
// naming a line with each when both are used. A comma-delimited file has a
// decimal point.
char decimal_of_numbers(const std::string& name, const csv_table& t);

// The value of a reading made of repeats, and its error: the mean (or the
// median) and the standard deviation of the mean relative to it (0 for a
// single value).
void combine_repeats(const std::vector<float>& values, bool median, float& value, float& error);
