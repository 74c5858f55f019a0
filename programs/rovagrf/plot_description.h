// SPDX-License-Identifier: Apache-2.0
// The plot-description file for the outside graphing package: three curve
// blocks naming the plot tables, then four axis blocks with the accepted
// ranges and the plot's physical origin and lengths. 55 records, CR LF.
#pragma once

#include <fstream>
#include <ostream>
#include <string>
#include <string_view>

#include "console_input.h"
#include "plot_tables.h"

// Physical origin and axis lengths on the graphing package's page.
struct plot_layout {
    float origin_x = 2.5f, origin_y = 2.5f;
    float x_length = 6.0f, y_length = 5.0f;
};

inline constexpr int fixed_record_width = 90;

// A fixed record: its text, blanks up to 90 characters, CR LF.
std::string fixed_record(std::string_view text);
// The range record of the bottom and left axes: minimum in columns 2-15,
// maximum in 17-30 (exponent form), then a fixed tail up to column 51.
std::string range_record(float min, float max);

// Records 1 to 23: the file header and the three curve blocks.
void write_curve_blocks(std::ostream& out);
// Creates (or replaces) the file and writes records 1 to 23 to it; throws
// file_error when it cannot be created.
std::ofstream start_description(const std::string& path);
// The origin and the two lengths; an empty line takes the defaults.
plot_layout ask_plot_layout(console& c);
// Records 24 to 55: the bottom, left, top and right axis blocks.
void write_axis_blocks(std::ostream& out, const axis_ranges& ranges, const plot_layout& layout);
