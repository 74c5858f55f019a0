// SPDX-License-Identifier: Apache-2.0
#include "section_data.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "figure_data.h"
#include "file_error.h"
#include "file_tags.h"
#include "report_read.h"
#include "report_write.h"
#include "report_values.h"
#include "text_lines.h"

namespace {

// Does the same tag check as the single plot, but reports through file errors that name the
// report, since a profile table can lead to many of them and the user must learn which one failed.
report_contents read_report(const std::string& name)
{
    text_file f = open_text_file(name);
    const text_line tag = require_line(f, "the file tag");
    if (!has_tag(tag.text, report_tag))
        throw_line_error(name, 1, "not an interpretation report (line 1 should hold the tag " +
                                      std::string(report_tag) + " in columns 7-14)");
    report_contents report;
    if (!report_read_alone(f, report))
        throw_file_error(name, "the array type of the report is not 1 to 4");
    return report;
}

}  // namespace

section_data read_section_data(const std::string& name, const section_scale& scale, bool median)
{
    const std::vector<table_station> table = read_profile_table(name);
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    std::vector<section_station> stations;
    for (const table_station& t : table) {
        section_station s;
        s.table = t;
        const std::string report = (folder / t.report).string();
        const report_contents r = read_report(report);
        sounding values = r.snd;
        settings set;
        set.array_type = r.array_type;
        set.rms_method = 1;
        float rms = 0;
        report_values(set, r.model, values, rms);
        for (int i = 1; i <= values.n; ++i) {
            const measurement& m = values.m[static_cast<std::size_t>(i)];
            s.readings.push_back(
                {plotting_distance(r.array_type, m), m.observed, m.calculated, m.masked, m.has_ma, m.ma});
        }
        s.investigation = investigation_fraction * investigation_depth(r.array_type, r.snd);
        if (median) s.posterior = read_posterior_table(posterior_table_beside(report));
        stations.push_back(s);
    }
    return make_section_data(stations, scale);
}

section_data make_section_data(std::vector<section_station> stations, const section_scale& scale)
{
    section_data d;
    d.stations = std::move(stations);
    d.elevations = std::all_of(d.stations.begin(), d.stations.end(),
                               [](const section_station& s) { return s.table.has_elevation; });

    // Columns 0.7 of the least distance between neighbours wide, the plot
    // half a distance wider than the line at both ends.
    const double first = d.stations.front().table.position;
    const double last = d.stations.back().table.position;
    double least = 0;
    for (std::size_t i = 1; i < d.stations.size(); ++i) {
        const double gap = d.stations[i].table.position - d.stations[i - 1].table.position;
        if (gap > 0 && (least == 0 || gap < least)) least = gap;
    }
    if (least == 0) least = std::max(1.0, 0.1 * std::fabs(first));
    d.column_width = 0.7 * least;
    d.x0 = first - 0.5 * least;
    d.x1 = last + 0.5 * least;

    // Down to the deepest interface and depth of investigation, with room
    // for the half-space below them.
    double deepest = 0, rho_lo = 0, rho_hi = 0, ab_lo = 0, ab_hi = 0, misfit = 0;
    double high_top = -1e300, low_bottom = 1e300;
    bool any_rho = false, any_ab = false;
    auto take_rho = [&](double v) {
        if (!(v > 0)) return;
        rho_lo = any_rho ? std::min(rho_lo, v) : v;
        rho_hi = any_rho ? std::max(rho_hi, v) : v;
        any_rho = true;
    };
    for (const section_station& s : d.stations) {
        double station_deepest = s.investigation;
        for (const table_layer& l : s.table.layers) {
            station_deepest = std::max(station_deepest, l.bottom);
            take_rho(l.resistivity);
        }
        deepest = std::max(deepest, station_deepest);
        for (const section_reading& r : s.readings) {
            take_rho(r.observed);
            if (r.distance > 0) {
                ab_lo = any_ab ? std::min(ab_lo, r.distance) : r.distance;
                ab_hi = any_ab ? std::max(ab_hi, r.distance) : r.distance;
                any_ab = true;
            }
            if (!r.masked && r.observed > 0 && r.calculated > 0)
                misfit = std::max(misfit, std::fabs(100.0 * (r.calculated - r.observed) / r.observed));
        }
        const double elevation = d.elevations ? s.table.elevation : 0.0;
        high_top = std::max(high_top, elevation);
        low_bottom = std::min(low_bottom, elevation - 1.25 * station_deepest);
    }
    if (deepest <= 0) deepest = 1;
    // The interfaces: the deepest, and the shallowest first one.
    double deepest_interface = 0, shallowest = 0;
    for (const section_station& s : d.stations)
        for (std::size_t i = 0; i + 1 < s.table.layers.size(); ++i) {
            const double z = s.table.layers[i].bottom;
            deepest_interface = std::max(deepest_interface, z);
            if (z > 0 && (shallowest == 0 || z < shallowest)) shallowest = z;
        }
    const double bottom = scale.depth_max > 0 ? scale.depth_max : 1.25 * deepest;
    d.log_depth = scale.depth == section_scale::depth::log ||
                  (scale.depth == section_scale::depth::automatic && !d.elevations && shallowest > 0 &&
                   deepest_interface < 0.25 * bottom);
    if (d.log_depth) {
        // From a 1, 2 or 5 times a power of ten at least three times above
        // the shallowest interface, so the first layer has room.
        const double want = (shallowest > 0 ? shallowest : bottom / 100) / 3;
        const double p = std::pow(10.0, std::floor(std::log10(want)));
        d.log_depth_top = want >= 5 * p ? 5 * p : want >= 2 * p ? 2 * p : p;
        if (d.log_depth_top >= bottom) d.log_depth_top = bottom / 10;
        d.elevations = false;
        d.top = 0;
        d.bottom = bottom;
    } else if (d.elevations) {
        // A little room above the highest station, so its top edge shows.
        d.top = high_top + 0.02 * (high_top - low_bottom);
        d.bottom = scale.depth_max > 0 ? high_top - scale.depth_max : low_bottom;
    } else {
        d.top = 0;
        d.bottom = bottom;
    }
    if (!any_rho) rho_lo = rho_hi = 100;
    d.log_rho0 = std::floor(std::log10(rho_lo) * 4) / 4;
    d.log_rho1 = std::ceil(std::log10(rho_hi) * 4) / 4;
    if (d.log_rho1 - d.log_rho0 < 0.5) d.log_rho1 = d.log_rho0 + 0.5;
    if (scale.colour_given) {
        // One scale for every section drawn with it; values beyond take its ends' colours.
        d.log_rho0 = std::log10(scale.colour_min);
        d.log_rho1 = std::log10(scale.colour_max);
    }
    if (!any_ab) ab_lo = 1, ab_hi = 10;
    d.log_ab0 = std::log10(ab_lo) - 0.1;
    d.log_ab1 = std::log10(ab_hi) + 0.1;
    d.misfit_limit = std::max(5.0, std::ceil(misfit / 5 - 1e-6) * 5);
    return d;
}
