// SPDX-License-Identifier: Apache-2.0
// The smooth section: the smooth section table of rovaprofile --smooth
// (smooth.tsv) drawn as a colour image along the line, no blocks: at each
// point of the section the log10 resistivity interpolated linearly between
// the two stations beside it (each station's model interpolated linearly in
// log depth between the middles of its thin layers, at the same depth below
// the ground, whose elevation is interpolated too), veiled below the depth
// of investigation interpolated likewise; the frame, axes, names and colour
// bar as the layered section's, the section taking the room of the
// pseudo-section, which the table does not hold.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "section_data.h"
#include "section_draw.h"
#include "smooth_section_table.h"

struct smooth_section {
    std::vector<smooth_section_station> stations;
    section_data data;  // for the layout, the axes and the colour scale
};

// Reads the table; throws file_error naming the file and line. The section
// holds the thin layers down to one and a half times the deepest depth of
// investigation (the whole model where a station's index never passes its
// cut-off); scale fixes the colour range, the depth and the depth scale as
// for the layered section.
smooth_section read_smooth_section_data(const std::string& name, const section_scale& scale = {});

// The log10 resistivity of station s at depth (m), interpolated in log depth.
double smooth_log_rho_at(const smooth_section_station& s, double depth);

// The image into the section panel of l.
void draw_smooth_image(cairo_t* cr, const smooth_section& s, const section_layout& l);
