// SPDX-License-Identifier: Apache-2.0
// What `rovacfg --help` says.
#pragma once

#include "standard_options.h"

inline constexpr program_help rovacfg_help{
    "rovacfg", "FORM",
    "Asks on the console for the settings of a run of rova and writes them, answer\n"
    "by answer, into the form file FORM (created or replaced): the unit of the data\n"
    "(ohm or ohm-m), the electrode array, the display, the misfit scale, the\n"
    "distance and resistivity ranges of the plot and the number of layers. One-key\n"
    "answers need no Enter; Enter takes the default where a question shows one. The\n"
    "form file is plain text in fixed columns and may as well be edited by hand.\n"
    "\n"
    "  --data DATA       the sounding data file the form is for: the unit it records\n"
    "                    (rovaimport writes it) becomes the default answer of the\n"
    "                    data type question\n"
    "\n"
    "Exit status: 0 when the form file is complete, 1 on any failure.\n"};
