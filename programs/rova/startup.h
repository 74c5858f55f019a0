// SPDX-License-Identifier: Apache-2.0
// Start-up of a run of rova, from the command line to the checks that come
// before the graphics display starts.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "run_store.h"

// The start-up, in this order: exactly three arguments (else the usage box);
// the form file's tag and its settings; the data file's tag (data source 0
// or 1); for a sounding data file the input and array types and the
// measurements; the monitor selection. Then the checks that keep the run
// sound: the number of layers 2..10 and ranges with 0 < min < max; for an
// earlier report a check read of all of it (its real read comes after the
// screen is built, run_read_earlier_report), so that a bad report ends the
// run before the display starts; and that the report can be created.
// Fixed texts go to out, the project's own messages ("rova: ...") to err.
// args are the arguments without the program name, used whole.
step_result run_startup(const std::vector<std::string>& args, run_store& run, std::ostream& out,
                        std::ostream& err);

// The display chosen by the monitor selection (1 Hercules, 2 VGA).
struct display_choice {
    const char* device;  // the graphics kit's device driver name
    int mode;            // display mode for start_graphics
    int credits_column;  // character column of the credits panel
};
display_choice display_for_monitor(int monitor);
