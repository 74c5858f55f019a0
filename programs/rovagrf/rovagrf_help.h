// SPDX-License-Identifier: Apache-2.0
// What `rovagrf --help` says.
#pragma once

#include "standard_options.h"

// Holds the program's name, its argument line and its description as one constant. The text
// repeats the table names from create_tables and the argument order that run_steps expects, so a
// change to either has to be made here too.
inline constexpr program_help rovagrf_help{
    "rovagrf", "REPORT PLOTFILE",
    "Turns an interpretation report of rova into plot tables for a graphing\n"
    "package: outp1.dat (the layer model), outp2.dat (observed) and outp3.dat\n"
    "(calculated apparent resistivities), written in the current folder. It then\n"
    "asks on the console for the ranges of the two axes, which must hold the data,\n"
    "and for the origin and the axis lengths of the plot, and writes the\n"
    "plot-description file PLOTFILE.\n"
    "\n"
    "  REPORT    a report written by rova (tag ROVAOUTP)\n"
    "  PLOTFILE  the plot-description file to write (created or replaced)\n"
    "\n"
    "Exit status: 0 when every file is complete, 1 on any failure.\n"};
