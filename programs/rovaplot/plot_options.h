// SPDX-License-Identifier: Apache-2.0
// The command line of rovaplot: REPORT OUTPUT and the options, in any order.
#pragma once

#include <string>

struct axis_range {
    bool given = false;
    double min = 0, max = 0;
};

// The picture's size as written: plain numbers are pixels for PNG and
// points for SVG and PDF; with a unit they are a length for every format.
enum class size_unit { plain, pt, cm, mm, in };

// Which distance of a Wenner sounding the x axis carries: auto is a for a
// Wenner sounding and AB/2 for any other.
enum class x_axis_choice { automatic, ab2, a };

struct plot_options {
    std::string report, output;
    double width = 16, height = 12;
    size_unit unit = size_unit::cm;
    double dpi = 150;        // PNG pixels per inch, also for text in points on a PNG
    double font_size = 9;    // body text in points; titles scaled from it
    bool font_size_given = false;  // --font-size: else a small picture takes a smaller body
    x_axis_choice x_axis = x_axis_choice::automatic;
    std::string sounding_file;  // "" without --sounding: where the caption's station comes from
    axis_range x, y;
    bool has_title = false;
    std::string title;
    std::string ranges_file;  // "" without --ranges
    std::string smooth_file;  // "" without --smooth: rovafit's smooth table
    std::string posterior_file;  // "" without --posterior: the samples of rovafit --posterior
    bool section = false;     // --section: REPORT is a profile table
    bool misfit = false;      // --misfit: the section's panel of the misfits
    axis_range colour_range;  // --colour-range MIN-MAX: the section's colour scale, ohm-m
    double depth_max = 0;     // --depth-max M: the section's depth, m (0: its own)
    enum class depth_scale { automatic, log, linear } depth_scale = depth_scale::automatic;
    bool values = false;      // --values: each block's resistivity written in it
    bool median = false;      // --median: the section of the stations' posterior medians
    // --section-of: the section of the resistivities, of the chargeabilities,
    // or both, the chargeabilities' under the resistivities'.
    enum class section_of { resistivity, chargeability, both } section_of = section_of::resistivity;
    bool section_of_given = false;
    axis_range ip_range;      // --ip-range MIN-MAX: the chargeability section's scale, in its unit
    bool help = false, version = false;
};

struct options_result {
    plot_options options;
    std::string error;  // one line, without the program's name; "" when the line was good
};

// Reads argv[1..argc-1] with read_option_line. --help and --version win over
// anything else on the line, errors included. Options taking two values
// (--x-range MIN MAX) take the two words that follow them.
options_result read_plot_options(int argc, char** argv);

// The picture's size on its surface (pixels for PNG, points for SVG and
// PDF) and how many of its units make one point of text.
struct picture_size {
    int width = 0, height = 0;
    double units_per_point = 1;
};

// The options' size in the units of the format; png is true for PNG. An
// error message when a side leaves 1..10000 units.
std::string resolve_picture_size(const plot_options& o, bool png, picture_size& out);

// The text of --help; its first lines are the usage shown after an error.
const char* plot_usage();
const char* plot_help();
