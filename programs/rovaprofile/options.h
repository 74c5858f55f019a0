// SPDX-License-Identifier: Apache-2.0
// The command line of rovaprofile: PROFILE OUTDIR and the options, read with
// read_option_line, options before or after the names.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct profile_options {
    std::string profile, outdir;
    std::string form;                 // --form FILE: for rows without their own ("" none)
    double lateral = 0;               // --lateral F: ties between neighbours (0 apart)
    bool start_from_neighbour = false;
    double equivalence = 5.0;         // --equivalence P, percent
    bool no_equivalence = false;
    int layers_low = 0, layers_high = 0;  // --layers N or LOW-HIGH (0: the form file's count)
    bool layers_each = false;         // --layers-each: with a range, each station its own count
    int max_iterations = 100;
    int threads = 0;                  // --threads N (0: the machine's, at most 8)
    bool quiet = false;               // --quiet: no progress lines
    std::string gis;                  // --gis FILE: the stations as GIS layers (.gpkg or .csv)
    bool gis_append = false;          // --gis-append: added to FILE's layers
    int input_type = 0;               // --input-type ohm|ohm-m: 1 or 2 for every station (0 the forms')
    double error_floor = 3.0;         // --error-floor P, percent: the least error of a reading
    bool no_weights = false;          // --no-weights: every reading alike, whatever its error
    std::string json;                 // --json FILE: the profile's JSON document ("" none)
    bool plot_bounds = false;         // --plot-bounds: the form files' ranges as the fits' bounds
    bool smooth = false;              // --smooth: smooth models instead of layered ones
    bool ip = false;                  // --ip: each station's chargeabilities fitted too
    int smooth_layers = 0;            // --smooth-layers N (0: from the spacings)
    double smooth_depth = 0;          // --smooth-depth D, m (0: 3 times the longest spacing)
    bool posterior = false;           // --posterior: each station's posterior sampled apart
    long posterior_samples = 1000000; // --posterior-samples N: earths a station
    unsigned long seed = 1;           // --seed N
};

enum class profile_command { run, help, version, bad };

// Reads args (without the program name); --help and --version are answered
// before anything else (up to a "--"). For a bad line problem says why.
profile_command parse_profile_options(const std::vector<std::string>& args, profile_options& o,
                                      std::string& problem);

void write_profile_usage(std::ostream& out);
void write_profile_help(std::ostream& out);
