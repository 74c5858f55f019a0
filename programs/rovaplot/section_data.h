// SPDX-License-Identifier: Apache-2.0
// What the section shows: the profile table's stations with their layer
// models, and from each station's report its observed and calculated
// apparent resistivities and its depth of investigation; the ranges of the
// picture's axes and of its colour scale.
#pragma once

#include <string>
#include <vector>

#include "posterior_section.h"
#include "profile_table.h"

struct section_reading {
    double distance = 0;  // AB/2 (or the plotted distance of the array), m
    double observed = 0, calculated = 0;
    bool masked = false;
    bool has_ma = false;  // the reading's apparent chargeability, in the report's unit
    double ma = 0;
};

struct section_station {
    table_station table;
    std::vector<section_reading> readings;
    double investigation = 0;  // depth of investigation below the station, m
    std::vector<posterior_cell> posterior;  // with --median: its posterior's cells (else empty)
};

// How the section is to be scaled, from the command line.
struct section_scale {
    bool colour_given = false;
    double colour_min = 0, colour_max = 0;  // ohm-m
    double depth_max = 0;                   // m; 0: the section's own
    enum class depth { automatic, log, linear } depth = depth::automatic;
};

struct section_data {
    std::vector<section_station> stations;
    bool elevations = false;       // every station has one: the vertical axis is elevation
    double x0 = 0, x1 = 1;         // positions of the plot's edges, m
    double top = 0, bottom = 1;    // depth (or elevation) of the section's top and bottom edges
    double log_rho0 = 0, log_rho1 = 1;  // the colour scale, log10 ohm-m
    double log_ab0 = 0, log_ab1 = 1;    // the pseudo-section's distance axis, log10 m
    double column_width = 1;       // m along the line
    double misfit_limit = 0;       // the misfit scale: -limit..+limit percent
    // A logarithmic depth axis: depth log_depth_top (above the shallowest
    // interface) at the section's top edge, bottom at its bottom edge; the
    // depths below each station then, never elevations.
    bool log_depth = false;
    double log_depth_top = 0;
};

// The fraction of the depth of investigation rovaplot gives one sounding
// (investigation_depth) below which the section is shaded: 1.
constexpr double investigation_fraction = 1.0;

// Reads the table name and the reports it names (relative to its folder),
// with median the posterior table beside each report too. Throws
// file_error naming the file (and line) that cannot be used.
section_data read_section_data(const std::string& name, const section_scale& scale = {},
                               bool median = false);

// The section of stations already read (the readings may be empty): the
// axes and the colour scale made to hold them, or as scale fixes them (a
// colour range, a depth, a depth scale). The depth axis is logarithmic by
// default when every interface lies in the top quarter of the section.
section_data make_section_data(std::vector<section_station> stations, const section_scale& scale = {});
