// SPDX-License-Identifier: Apache-2.0
// The results of a profile as layers a GIS opens, written through GDAL/OGR:
// a GeoPackage (FILE.gpkg) with the layer "stations" (a point per station:
// profile, station, position, elevation, rms, weighted_misfit, layers, and
// per layer K top_K, bottom_K, resistivity_K, resistivity_low_K,
// resistivity_high_K, bottom_low_K, bottom_high_K) and the layer
// "interfaces" (a point per station and interface: profile, station,
// position, interface, depth, depth_low, depth_high, elevation,
// resistivity_above, resistivity_below), in the profile's coordinate
// reference system; or the same two tables as CSV files with the geometry
// as WKT (FILE.csv and FILE_interfaces.csv) and a crs column. A value that
// is not known (no elevation, no ranges, the half-space's bottom) is empty
// (null). Several profiles go into one file: appended, the layers keep their
// fields and gain those of more layers.
#pragma once

#include <string>
#include <vector>

#include "profile_table.h"

struct gis_station {
    std::string profile;  // the profile the station is of (the profile file's name as given)
    std::string name;
    double position = 0;
    bool has_elevation = false;
    double elevation = 0;
    double x = 0, y = 0;  // in the crs
    double rms = 0;       // percent, as the report gives it
    bool has_weighted_misfit = false;
    double weighted_misfit = 0;  // chi-square over the readings used
    std::vector<table_layer> layers;  // from the top; the last is the half-space
};

// "" when crs ("EPSG:32633", or anything GDAL takes) names a coordinate
// reference system, else why not.
std::string crs_problem(const std::string& crs);

// "" when path ends in .gpkg or .csv, else what --gis takes.
std::string gis_name_problem(const std::string& path);

// The files path names: itself, and for a CSV the interfaces' file beside it.
std::vector<std::string> gis_files(const std::string& path);

// Writes the stations into path (its layers replaced, or with append added
// to those it has; a file that does not exist is made). Written to a
// temporary file beside path and renamed over it, so a failure leaves path
// as it was. crs "" writes the points without a reference system. False
// with the reason in problem: the file cannot be written, or when
// appending, it is not such a file or its layers are in another crs.
bool gis_write(const std::vector<gis_station>& stations, const std::string& crs, const std::string& path,
               bool append, std::string& problem);
