// The command line of rovaplot: REPORT OUTPUT and the options, in any order.
#pragma once

#include <string>

struct axis_range {
    bool given = false;
    double min = 0, max = 0;
};

struct plot_options {
    std::string report, output;
    int width = 800, height = 600;  // pixels for PNG, points for SVG and PDF
    axis_range x, y;
    bool has_title = false;
    std::string title;
    std::string ranges_file;  // "" without --ranges
    bool help = false, version = false;
};

struct options_result {
    plot_options options;
    std::string error;  // one line, without the program's name; "" when the line was good
};

// Reads argv[1..argc-1] with getopt_long. --help and --version win over
// anything else on the line, errors included. Options taking two values
// (--x-range MIN MAX) take the two words that follow them.
options_result read_plot_options(int argc, char** argv);

// The text of --help; its first lines are the usage shown after an error.
const char* plot_usage();
const char* plot_help();
