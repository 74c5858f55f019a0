// SPDX-License-Identifier: Apache-2.0
// The profile table as rovaplot --section reads it, and the section of what
// it accepts drawn into memory (the readings made up from the table, as the
// reports would give them): every accepted table is written again as one
// that reads back the same, and every accepted table can be drawn.
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "figure_draw.h"
#include "file_error.h"
#include "fuzz_entries.h"
#include "profile_table.h"
#include "section_data.h"
#include "section_draw.h"

namespace {

std::vector<table_station> read_text(const std::string& text)
{
    const std::string name = fuzz_work_folder() + "/profile_table.tsv";
    std::ofstream(name, std::ios::binary | std::ios::trunc) << text;
    return read_profile_table(name);
}

}  // namespace

int fuzz_profile_section(const std::uint8_t* data, std::size_t size)
{
    static const bool released_at_exit = std::atexit(release_font_caches) == 0;
    (void)released_at_exit;
    if (size < 1) return 0;
    const int width = 200 + 100 * (data[0] & 3);
    const int height = 150 + 100 * ((data[0] >> 2) & 3);
    const bool misfit = (data[0] & 16) != 0;
    std::vector<table_station> table;
    try {
        table = read_text(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    } catch (const file_error&) {
        return 0;
    }
    try {
        if (profile_table_text(read_text(profile_table_text(table))) != profile_table_text(table)) {
            std::fprintf(stderr, "the written table reads back otherwise\n");
            std::abort();
        }
    } catch (const file_error& e) {
        std::fprintf(stderr, "the written table does not read back: %s\n", e.what());
        std::abort();
    }
    std::vector<section_station> stations;
    for (const table_station& t : table) {
        section_station s;
        s.table = t;
        const double top = t.layers.empty() ? 1.0 : t.layers.front().resistivity;
        for (double ab2 : {1.0, 10.0, 100.0}) s.readings.push_back({ab2, top, top * 1.1, false});
        s.investigation = t.layers.size() > 1 ? 2 * t.layers[t.layers.size() - 2].bottom : 10;
        stations.push_back(s);
    }
    const section_data d = make_section_data(stations);
    const section_layout l = layout_section(d, width, height, 1, 9, "a section", misfit);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    draw_section(cr, d, l);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "an accepted table is not drawn: %s\n",
                     cairo_status_to_string(cairo_status(cr)));
        std::abort();
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
