// SPDX-License-Identifier: Apache-2.0
// The whole run of rovaplot, from the command line to the picture. Returns
// the exit status: 0 when the picture is complete, 1 on every failure (with
// one line on err, starting with the program's name).
#pragma once

#include <ostream>

int rovaplot_run(int argc, char** argv, std::ostream& out, std::ostream& err);
