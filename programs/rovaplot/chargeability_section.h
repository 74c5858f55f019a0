// SPDX-License-Identifier: Apache-2.0
// The chargeability section: the stations, axes and veil of the
// geoelectric section, each block coloured by its layer's chargeability on
// a linear scale with the ends of its range as strips at the block's sides
// (the low end left, the high end right), the interfaces joined as in the
// resistivity section; below, the pseudo-section of the observed apparent
// chargeabilities; the IP misfit of each station over it.
#pragma once

#include <cairo.h>

#include <string>

#include "section_data.h"
#include "section_draw.h"

struct chargeability_scale {
    std::string unit;     // "mV/V", "ms" or "%"
    double low = 0, high = 1;  // the colour scale's ends in that unit
};

// Whether some station of d has chargeabilities.
bool has_chargeabilities(const section_data& d);

// The scale of d's chargeabilities: from 0 to the largest layer or observed
// chargeability rounded up to a step of the colour bar, or given (given is
// true: low..high). Throws file_error naming table when the stations'
// chargeabilities are in different units.
chargeability_scale make_chargeability_scale(const section_data& d, const std::string& table, bool given,
                                             double low, double high);

// The colour bar, the pseudo-section and the stations' misfits of the scale.
section_quantity chargeability_quantity(const chargeability_scale& scale);

// The blocks of every station, a station without chargeabilities grey.
void draw_chargeability_columns(cairo_t* cr, const section_data& d, const section_layout& l,
                                const chargeability_scale& scale);

// The whole chargeability section (the panel of the misfits is the
// resistivities' alone and is not drawn).
void draw_chargeability_section(cairo_t* cr, const section_data& d, const section_layout& l,
                                const chargeability_scale& scale);
