// SPDX-License-Identifier: Apache-2.0
// The table of a fitted profile, tab-separated, one row per layer of each
// station: the header
//   station position elevation layer top bottom resistivity
//   resistivity_low resistivity_high bottom_low bottom_high at_bound rms report
//   weighted_misfit layers
// then the stations in profile order, each with its layers from the top.
// Elevation is empty when the profile gives none; bottom and its range are
// empty for the half-space; ranges are empty when they were not computed;
// at_bound is "no" or the ends of the ranges that reached a bound of the
// form file's ranges, among r_low, r_high, bottom_low, bottom_high, joined by
// commas; rms is the station's misfit in percent; report is the station's
// report, relative to the table's folder; weighted_misfit the chi-square
// per reading of a fit weighted by the readings' errors (empty when it was
// not weighted); layers the station's layer count. The reader also reads
// the older table that ends at report. A profile fitted with chargeabilities
// has five columns more after layers: chargeability, chargeability_low,
// chargeability_high (the layer's, and its range; empty when not computed),
// ip_unit and ip_rms (the station's IP misfit in that unit), all empty at a
// station without chargeabilities; a table without them is as before.
#pragma once

#include <string>
#include <vector>

struct table_layer {
    double top = 0, bottom = 0;  // depths (m); bottom 0 for the half-space
    double resistivity = 0;
    bool has_range = false;
    double resistivity_low = 0, resistivity_high = 0;
    double bottom_low = 0, bottom_high = 0;  // has_range and not the half-space
    std::string at_bound = "no";
    bool has_chargeability = false;
    double chargeability = 0;
    bool has_chargeability_range = false;
    double chargeability_low = 0, chargeability_high = 0;
};

struct table_station {
    std::string name;
    double position = 0;
    bool has_elevation = false;
    double elevation = 0;
    double rms = 0;
    std::string report;
    bool weighted = false;       // the fit was weighted by the readings' errors
    double weighted_misfit = 0;  // then its chi-square per reading
    bool has_ip = false;         // the layers have chargeabilities
    std::string ip_unit;         // "mV/V", "ms" or "%"
    double ip_rms = 0;           // the station's IP misfit in that unit
    std::vector<table_layer> layers;  // from the top; the last is the half-space
};

// The text of the table, each number in a short form that reads back.
std::string profile_table_text(const std::vector<table_station>& stations);

// Reads the table file name; throws file_error naming the file and line for a
// wrong header, a row of another number of fields, a number that is not one,
// layers of a station out of order, depths that do not increase, a
// resistivity that is not above 0, and a table without stations.
std::vector<table_station> read_profile_table(const std::string& name);
