// SPDX-License-Identifier: Apache-2.0
// rovaplot's reading of a report, and the figure of what it accepts drawn
// into memory: every accepted report can be drawn.
#include <cairo.h>

#include <cstdlib>
#include <string>

#include "figure_data.h"
#include "figure_draw.h"
#include "file_error.h"
#include "file_tags.h"
#include "fuzz_entries.h"
#include "report_read.h"
#include "text_lines.h"

int fuzz_rovaplot_report(const std::uint8_t* data, std::size_t size)
{
    // The font caches are kept from run to run, as in one run of rovaplot,
    // and released at the end, as rovaplot does after its figure.
    static const bool released_at_exit = std::atexit(release_font_caches) == 0;
    (void)released_at_exit;
    if (size < 1) return 0;
    plot_options o;
    o.width = 200 + 100 * (data[0] & 3);
    o.height = 150 + 100 * ((data[0] >> 2) & 3);
    o.has_title = (data[0] & 16) != 0;
    o.title = "a title of the figure that is long enough to be fitted to the width";
    text_file f = text_file_from_string(
        "fuzz.crd", std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    report_contents report;
    try {
        const text_line tag = require_line(f, "the file tag");
        if (!has_tag(tag.text, report_tag)) return 0;
        if (!report_read_alone(f, report)) return 0;
    } catch (const file_error&) {
        return 0;
    }
    figure_data fig;
    figure_layout layout;
    try {
        fig = make_figure_data(report, o, nullptr);
        layout = layout_figure(fig, o.width, o.height);
    } catch (const file_error&) {
        return 0;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, o.width, o.height);
    cairo_t* cr = cairo_create(surface);
    draw_figure(cr, fig, layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}
