// SPDX-License-Identifier: Apache-2.0
// The command line of rovafit: DATA REPORT FORM and the options, read with
// read_option_line, options before or after the files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct fit_options {
    std::string data, report, form;  // the three files, in rova's order
    std::string fix;                 // --fix LIST, held parameters ("" none)
    double equivalence = 5.0;        // --equivalence P, percent
    bool no_equivalence = false;     // --no-equivalence
    int max_iterations = 100;        // --max-iterations N
    bool quiet = false;              // --quiet: no progress lines
    bool verbose = false;            // --verbose: the time of each stage
    std::string table;               // --table FILE ("" none)
    std::string residuals;           // --residuals FILE: the readings' table ("" none)
    std::string json;                // --json FILE: the JSON document of the run ("" none)
    std::string start;               // --start FILE: the start model's report ("" none)
    int layers_low = 0, layers_high = 0;  // --layers N or A-B (0: the form's count)
    std::string mask;                // --mask LIST: reading numbers left out ("" none)
    std::string bounds;              // --bounds LIST: narrower bounds ("" the physical ones)
    bool plot_bounds = false;        // --plot-bounds: the form's ranges as the bounds
    bool shift_segments = false;     // --segments shift
    float reference_mn2 = 0;         // --reference MN2 (0: the segment of the most readings)
    bool single_start = false;       // --single-start: no global start
    bool shifted_report = false;     // --shifted-report: (the default) the shifted observations
    bool original_report = false;    // --original-report: the report holds the observations as read
    bool smooth = false;             // --smooth: a smooth model first
    int smooth_layers = 0;           // --smooth-layers N (0: from the spacings)
    double smooth_depth = 0;         // --smooth-depth D, m (0: 3 times the longest spacing)
    std::string smooth_table;        // --smooth-table FILE ("" none)
    bool start_smooth = false;       // --start-smooth: the layered fit from the smooth model
    int input_type = 0;              // --input-type ohm|ohm-m: 1 or 2 instead of the form's (0 the form's)
    double error_floor = 3.0;        // --error-floor P, percent: the least error of a reading
    bool no_weights = false;         // --no-weights: every reading alike, whatever its error
    int ip = 0;                      // --ip [joint]: 1 after the resistivity fit, 2 jointly (0 none)
    // --posterior: the posterior of layered earths sampled instead of a fit
    bool posterior = false;
    long posterior_samples = 1000000;  // --posterior-samples N: earths over all chains
    int chains = 8;                  // --chains N (half of them tempered)
    unsigned long seed = 1;          // --seed N
    double min_thickness = -1;       // --min-thickness M (below 0: the least depth bound)
    bool sample_noise = false;       // --sample-noise
    std::string posterior_table;     // --posterior-table FILE ("" none)
    std::string samples;             // --samples FILE ("" none)
    int kept = 2000;                 // --samples-kept N
};

// Marks the readings of a list such as "3,7-9" (numbers 1..n) as masked in
// snd; "" or why the list cannot be read.
std::string mask_readings(const std::string& list, struct sounding& snd);

struct fit_bounds;
// Narrows bounds by a list such as "rho=5:2000,depth=0.5:150" (either
// part, either end may be left empty: "rho=:2000"); "" or why not.
std::string narrow_bounds(const std::string& list, fit_bounds& bounds);

// What the command line asks for.
enum class command { run, help, version, bad };

// Reads args (without the program name). --help and --version are answered
// before anything else, wherever they stand (up to a "--"). For a bad
// command line problem says why, in one line.
command parse_options(const std::vector<std::string>& args, fit_options& o, std::string& problem);

void write_usage(std::ostream& out);  // the usage line
void write_help(std::ostream& out);   // the usage line and every option
