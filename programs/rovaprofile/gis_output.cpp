// SPDX-License-Identifier: Apache-2.0
#include "gis_output.h"

#include <filesystem>

#include "file_save.h"
#include "gis_layers.h"

std::string gis_check(const profile_options& o, const profile& p)
{
    if (o.gis.empty()) return "";
    for (const profile_station& s : p.stations)
        if (!s.has_xy)
            return "--gis: station " + s.name + " (" + p.name + ", line " + std::to_string(s.line) +
                   ") has no x and y; the GIS layers need every station's coordinates (columns x and y)";
    if (!p.crs.empty())
        if (const std::string why = crs_problem(p.crs); !why.empty()) return p.name + ": the crs " + p.crs + ": " + why;
    for (const std::string& f : gis_files(o.gis)) {
        std::string problem;
        if (!file_can_be_created(f, "the GIS file", problem)) return problem;
    }
    return "";
}

bool write_profile_gis(const profile_options& o, const profile& p, const std::vector<table_station>& rows,
                       std::ostream& out, std::ostream& err)
{
    std::vector<gis_station> stations;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const table_station& t = rows[i];
        gis_station g;
        g.profile = p.name;
        g.name = t.name;
        g.position = t.position;
        g.has_elevation = t.has_elevation;
        g.elevation = t.elevation;
        g.rms = t.rms;
        g.layers = t.layers;
        g.has_weighted_misfit = t.weighted;
        g.weighted_misfit = t.weighted_misfit;
        for (const profile_station& s : p.stations)
            if (s.name == t.name) {
                g.x = s.x;
                g.y = s.y;
            }
        stations.push_back(g);
    }
    std::string problem;
    if (!gis_write(stations, p.crs, o.gis, o.gis_append, problem)) {
        err << "rovaprofile: " << problem << '\n';
        return false;
    }
    const std::vector<std::string> files = gis_files(o.gis);
    out << "GIS layers of " << stations.size() << (stations.size() == 1 ? " station" : " stations")
        << (o.gis_append ? " added to " : " written to ") << files[0];
    if (files.size() > 1) out << " and " << files[1];
    out << (p.crs.empty() ? " (no coordinate reference system: the profile names none)" : " (" + p.crs + ")")
        << '\n';
    return true;
}
