// SPDX-License-Identifier: Apache-2.0
// rovaplot: an interpretation report drawn as a figure (PNG, SVG or PDF).
//
//   rovaplot REPORT OUTPUT [--size WxH] [--x-range MIN MAX] [--y-range MIN MAX]
//            [--title TEXT] [--ranges FILE]
//
// The run, top to bottom (plot_run.cpp): 1 the command line, 2 the picture's
// format, 3 the report and the equivalence ranges, 4 the figure drawn and
// saved. Every failure ends with one line on standard error and status 1,
// and leaves no picture.
#include <iostream>

#include "broken_pipe.h"
#include "plot_run.h"

int main(int argc, char** argv)
{
    ignore_broken_pipe();
    return rovaplot_run(argc, argv, std::cout, std::cerr);
}
