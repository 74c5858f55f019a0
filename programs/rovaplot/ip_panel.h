// SPDX-License-Identifier: Apache-2.0
// The induced-polarisation panel of a sounding figure, drawn under the
// resistivity plot where the report has chargeabilities: observed apparent
// chargeabilities (open circles, with their errors) and the model's curve
// against the same distance axis as the plot above, the layers'
// chargeabilities as a staircase against depth on that axis, the
// chargeability axis linear in the readings' unit, and a line naming the
// unit and the IP misfit.
#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "figure_geometry.h"
#include "ip_misfit.h"
#include "model_curve.h"
#include "report_read.h"

struct ip_panel_data {
    array_kind array_type{};
    sounding snd;        // ma and, where the model has chargeabilities, ma_calculated
    layer_model model;
    ip_unit unit = ip_unit::mv_per_v;
    bool calculated = false;  // the model has chargeabilities: curve, staircase, misfit
    ip_misfit misfit;
    std::vector<std::vector<curve_point_xy>> curve;  // "rho" holds the chargeability
    double low = 0, high = 1, step = 1;  // the chargeability axis and its labels' step
};

// Whether the report has chargeabilities to draw (some reading's ma).
bool report_has_ip(const report_contents& report);

// The panel's values for the report.
ip_panel_data make_ip_panel_data(const report_contents& report);

// The share of the picture's height the panel takes, under the plot.
constexpr double ip_panel_share = 0.34;

// Draws the panel in the band from top to bottom of the surface (its
// units), its plot area between l.left and l.right on l's distance axis.
void draw_ip_panel(cairo_t* cr, const figure_layout& l, const ip_panel_data& d, double top, double bottom);

// The panel's caption line: "Chargeability in mV/V: IP RMS 0.44 mV/V, ...",
// or without the model's chargeabilities "Chargeability in mV/V (observed)".
std::string ip_panel_caption(const ip_panel_data& d);
