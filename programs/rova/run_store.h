// SPDX-License-Identifier: Apache-2.0
// The single stores of one run of rova, owned by main and handed to each step:
// the settings of the form file, the sounding, the layer model, the three
// file names and the data file.
#pragma once

#include <string>

#include "smooth_table.h"
#include "text_lines.h"
#include "types.h"

constexpr int source_sounding = 0;  // data file tagged "ROVAINPT"
constexpr int source_report = 1;    // an earlier report, tagged "ROVAOUTP"

struct run_store {
    settings set;            // from the form file, never changed
    sounding snd;            // the measurements; calculated holds the screen's values
    layer_model model;       // made by the fitting loop or read from an earlier report
    std::string data_name;   // argument 1, used whole
    std::string report_name; // argument 2
    std::string form_name;   // argument 3
    int data_source = source_sounding;
    // The data file, its tag line read. For an earlier report the rest is
    // read after the screen is built (run_read_earlier_report); for a
    // sounding data file nothing beyond the last measurement is read.
    text_file data_file;
    smooth_table guide;      // --guide: a smooth model drawn under the layer model (empty: none)
};

// What a step of the run tells main: go on, or end with this exit status.
struct step_result {
    bool go_on;
    int status;
};
