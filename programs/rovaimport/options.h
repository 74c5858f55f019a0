// SPDX-License-Identifier: Apache-2.0
// The command line of rovaimport: CSV DATA and the options, which may stand
// before, between or after the two file names.
#pragma once

#include <string>
#include <vector>

#include "import_table.h"

struct import_options {
    std::string csv, data, form;  // form "" when no form file is asked for
    import_request request;
    int nlayer = 5;
    bool profile = false;         // --profile: DATA is a profile file, a sounding file per station
    std::string position_column;  // --position NAME: the column of the stations' positions
    double spacing = 0;           // --spacing M: stations this far apart instead
    std::string sheet;            // --sheet NAME|N: the workbook's sheet ("" the first with a header)
    std::string crs;              // --crs EPSG:NNNN: the stations' x and y, kept in the profile file
    bool all_sheets = false;      // --sheets all: with --profile, the stations of every sheet
    bool help = false, version = false;
};

// Reads args (without the program's name). "" when they can be used, else a
// one-line message for the user (the usage follows it). --help and --version
// are found before anything else is looked at.
std::string parse_import_options(const std::vector<std::string>& args, import_options& out);

// The usage line and the whole help text.
extern const char* const import_usage;
extern const char* const import_help;
