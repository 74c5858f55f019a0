// SPDX-License-Identifier: Apache-2.0
// What `rova --help` says.
#pragma once

#include "standard_options.h"

inline constexpr program_help rova_help{
    "rova", "DATA REPORT FORM [--guide SMOOTH_TABLE]",
    "Interprets a DC resistivity sounding over a layered earth by hand. The window\n"
    "shows the observed apparent resistivities on a log-log graph and the layer\n"
    "model as a staircase. Rest the pointer and hold the left button to give the\n"
    "layer under it the pointer's resistivity, or the right button to move the\n"
    "nearest interface to the pointer's depth. SOLVE draws the model's curve and\n"
    "shows its RMS misfit; QUIT, closing the window or Ctrl-C writes the report.\n"
    "Keys: F fits the model by least squares, H and D hold the resistivity or the\n"
    "depth under the pointer for the fit, M masks the reading nearest the pointer\n"
    "(or uses it again), S splits the layer under the pointer at its depth, J joins\n"
    "the layers beside the nearest interface, U undoes the last change.\n"
    "\n"
    "  DATA    a sounding data file (tag ROVAINPT), or a report of an earlier run\n"
    "          (tag ROVAOUTP) to go on from its model and data\n"
    "  REPORT  the interpretation report, written at QUIT (created or replaced)\n"
    "  FORM    the form file with the settings of the run, as rovacfg writes it\n"
    "\n"
    "  --guide SMOOTH_TABLE  a smooth model (rovafit --smooth-table) drawn once as\n"
    "          a dotted line on the resistivity axes, to shape the layers along;\n"
    "          it is no part of the model and the report does not hold it\n"
    "\n"
    "Exit status: 0 when the report is written, 1 on any failure.\n"};
