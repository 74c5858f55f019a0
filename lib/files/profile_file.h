// SPDX-License-Identifier: Apache-2.0
// The profile file: the soundings of one line of stations, one a row of a
// small tab- or comma-separated table with a header row naming its columns
// (station, position, data; optionally elevation, form, fix, and x, y and
// crs for the stations' coordinates). File names in
// it are relative to the folder of the profile file. The table of a fitted
// profile (station by station and layer by layer) is in profile_table.h.
#pragma once

#include <string>
#include <vector>

struct profile_station {
    std::string name;       // a name fit to be a file name (station_name_problem)
    double position = 0;    // along the line, m
    bool has_elevation = false;
    double elevation = 0;   // m
    std::string data;       // the sounding data file or a report, as the row names it
    std::string form;       // the row's form file ("" none)
    std::string fix;        // held parameters, "r2,d1" ("" none)
    int line = 0;           // the row's line in the profile file
    bool has_xy = false;    // the station's coordinates in the profile's crs
    double x = 0, y = 0;
};

struct profile {
    std::string name;    // the profile file, as given
    std::string folder;  // the folder its file names are relative to
    std::vector<profile_station> stations;  // in file order, positions increasing
    std::string crs;     // the coordinate reference system of x and y, "EPSG:32633" ("" not said)
    std::vector<int> comment_lines;  // the lines after the header skipped as comments
    std::string first_comment;       // the text of the first of them
};

// What the reader skipped, for the program to say: "" when no line after
// the header was a comment, else such as "line.txt: 14 stations read; line 3
// skipped as a comment, the first: "#2\x0925\x09#2.crd"", the first skipped
// line quoted short, control characters escaped.
std::string profile_skipped_text(const profile& p);

// Reads the profile file name. Throws file_error naming the file and line
// for: a file that cannot be read, a header without station, position or
// data or with a column named twice or not known, a row of another number of
// fields, an empty or unfit station name or one used twice, a position or
// elevation that is not a number, positions that do not increase, an empty
// data file name, an x without a y (or a y without an x) or one that is not
// a number, rows naming two coordinate reference systems. Lines whose first character other than a blank is '#' and
// blank lines are skipped.
profile read_profile(const std::string& name);

// The path of a file named in the profile: as it is when absolute, else in
// the profile's folder.
std::string profile_path(const profile& p, const std::string& file);

// Why name cannot be a station's name, which becomes a file name in an
// output folder, or "" when it can: empty, "." or "..", a path separator
// ('/' or '\\'), a control character, a leading '-' or blank, longer than
// 64 bytes; or a name that a profile file would read otherwise: a leading
// '#' (a comment) or a trailing blank (trimmed).
std::string station_name_problem(const std::string& name);

// The text of a profile file of these stations (tab-separated), columns
// elevation, form, fix, and x and y, written only when some station has
// them; crs, on every row, when it is not "".
std::string profile_text(const std::vector<profile_station>& stations, const std::string& crs = "");
