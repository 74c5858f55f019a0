// SPDX-License-Identifier: Apache-2.0
// The profile file: what the reader accepts has station names that become
// file names and read back, and the profile written of its stations (as
// rovaimport writes it) reads back as the same stations.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "file_error.h"
#include "fuzz_entries.h"
#include "profile_file.h"

namespace {

profile read_text(const std::string& text)
{
    const std::string name = fuzz_work_folder() + "/profile.tsv";
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
    return read_profile(name);
}

bool same_station(const profile_station& a, const profile_station& b)
{
    return a.name == b.name && a.position == b.position && a.has_elevation == b.has_elevation &&
           (!a.has_elevation || a.elevation == b.elevation) && a.data == b.data && a.form == b.form &&
           a.fix == b.fix && a.has_xy == b.has_xy && (!a.has_xy || (a.x == b.x && a.y == b.y));
}

}  // namespace

int fuzz_profile_file(const std::uint8_t* data, std::size_t size)
{
    profile first;
    try {
        first = read_text(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const file_error&) {
        return 0;
    }
    for (const profile_station& s : first.stations)
        if (const std::string problem = station_name_problem(s.name); !problem.empty()) {
            std::fprintf(stderr, "an accepted station name is unfit: %s\n", problem.c_str());
            std::abort();
        }
    profile again;
    try {
        again = read_text(profile_text(first.stations, first.crs));
    } catch (const file_error& e) {
        std::fprintf(stderr, "the written profile does not read back: %s\n", e.what());
        std::abort();
    }
    bool same = again.stations.size() == first.stations.size() && again.comment_lines.empty() &&
                again.crs == first.crs;
    for (std::size_t i = 0; same && i < first.stations.size(); ++i)
        same = same_station(first.stations[i], again.stations[i]);
    if (!same) {
        std::fprintf(stderr, "the written profile reads back otherwise\n");
        std::abort();
    }
    return 0;
}
