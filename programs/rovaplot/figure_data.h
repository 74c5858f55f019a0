// What the figure shows, worked out from a report: the calculated values,
// the model's curve, the axis ranges and the texts. Nothing here draws.
#pragma once

#include <string>
#include <vector>

#include "model_curve.h"
#include "plot_options.h"
#include "ranges_table.h"
#include "report_read.h"

struct figure_data {
    int array_type = 0;
    layer_model model;
    sounding snd;  // the report's readings, their calculated values filled in
    std::vector<std::vector<curve_point_xy>> curve;
    bool has_ranges = false;
    model_ranges ranges;
    axis_range x, y;  // the axes, always given
    std::string title, array_name, x_title, misfit;
};

// The calculated values come from the report's model through the forward
// model, as the report computed them. The misfit is the report's, named by
// the method that gives it from those values. ranges may be null.
figure_data make_figure_data(const report_contents& report, const plot_options& options,
                             const model_ranges* ranges);

// Whole decades around lo..hi (0 < lo <= hi), at least one decade wide.
axis_range decade_range(double lo, double hi);

// A depth or resistivity for the table: "0.500", "2.50", "12.0", "120", "1500".
std::string short_number(double v);
