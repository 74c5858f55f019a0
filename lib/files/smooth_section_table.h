// SPDX-License-Identifier: Apache-2.0
// The table of a profile's smooth models, tab-separated, one row per thin
// layer of each station: the header
//   station position elevation layer top bottom log10_rho resistivity index
//   investigation_depth rms chi_square
// then the stations in profile order, each with its thin layers from the
// top. Elevation is empty when the profile gives none; bottom is empty for
// the half-space; index is empty when it was not computed, and
// investigation_depth when it was not or the index stays below its cut-off
// down to the half-space; rms is the station's misfit in percent, chi_square
// its chi-square per reading.
#pragma once

#include <string>
#include <vector>

struct smooth_section_station {
    std::string name;
    double position = 0;
    bool has_elevation = false;
    double elevation = 0;
    std::vector<double> top;      // per thin layer, m
    std::vector<double> log_rho;  // log10 ohm-m
    std::vector<double> index;    // empty when not computed
    bool has_investigation = false;
    double investigation_depth = 0;  // m
    double rms = 0, chi_square = 0;
};

std::string smooth_section_text(const std::vector<smooth_section_station>& stations);

// Whether the first line of the file name is this table's header.
bool is_smooth_section_table(const std::string& name);

// Reads the table; throws file_error naming the file and line for a wrong
// header, a row of another number of fields, a number that is not one,
// layers out of order, tops that do not increase, and a table without
// stations.
std::vector<smooth_section_station> read_smooth_section(const std::string& name);
