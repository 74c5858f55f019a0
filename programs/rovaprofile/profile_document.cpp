// SPDX-License-Identifier: Apache-2.0
#include "profile_document.h"

#include <cmath>

#include "chargeability_document.h"

using nlohmann::json;

namespace {

json maybe(bool known, double v) { return known && std::isfinite(v) ? json(v) : json(nullptr); }

json station_part(const profile_document_station& s)
{
    const table_station& t = *s.row;
    json layers = json::array();
    for (std::size_t i = 0; i < t.layers.size(); ++i) {
        const table_layer& l = t.layers[i];
        const bool last = i + 1 == t.layers.size();
        layers.push_back({{"top", l.top},
                          {"bottom", maybe(!last, l.bottom)},
                          {"resistivity", l.resistivity},
                          {"resistivity_low", maybe(l.has_range, l.resistivity_low)},
                          {"resistivity_high", maybe(l.has_range, l.resistivity_high)},
                          {"bottom_low", maybe(l.has_range && !last, l.bottom_low)},
                          {"bottom_high", maybe(l.has_range && !last, l.bottom_high)},
                          {"at_bound", l.at_bound}});
    }
    json station = {{"name", t.name},
                    {"position", t.position},
                    {"elevation", maybe(t.has_elevation, t.elevation)},
                    {"report", t.report},
                    {"summary",
                     {{"layers", t.layers.size()},
                      {"rms", t.rms},
                      {"weighted", s.misfit.weighted},
                      {"weighted_misfit", maybe(s.misfit.weighted, s.misfit.chi2)},
                      {"error_floor", maybe(s.misfit.weighted, s.misfit.floor_percent)}}},
                    {"layers", layers}};
    if (s.ip_fitted)
        station["ip"] = s.ip_request && s.ip ? ip_document(*s.ip_request, *s.ip, false) : json(nullptr);
    return station;
}

}  // namespace

json profile_document(const std::string& profile, int layer_count,
                      const std::vector<profile_document_station>& stations)
{
    json doc;
    doc["format"] = "rovaprofile";
    doc["version"] = 1;
    doc["profile"] = profile;
    doc["layer_count"] = layer_count > 0 ? json(layer_count) : json(nullptr);
    json list = json::array();
    for (const profile_document_station& s : stations) list.push_back(station_part(s));
    doc["stations"] = list;
    return doc;
}
