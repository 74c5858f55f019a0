// SPDX-License-Identifier: Apache-2.0
// rovafit: automatic refinement of the layer model of a resistivity sounding.
//
//   rovafit DATA REPORT FORM [options]
//
// 1 options (--help and --version first)  2 the run: form, data, start
// model, held parameters, the fit, the report and the table, the ranges
// (then the table again). Every failure ends with a message on standard
// error and status 1. A closed standard output costs console lines only;
// Ctrl-C, SIGTERM and SIGHUP stop the run without losing the finished fit.
#include <iostream>
#include <string>
#include <vector>

#include "broken_pipe.h"
#include "options.h"
#include "run.h"
#include "standard_options.h"
#include "stop_signals.h"

int main(int argc, char** argv)
{
    ignore_broken_pipe();
    // 1 options
    const std::vector<std::string> args(argv + 1, argv + argc);
    fit_options o;
    std::string problem;
    switch (parse_options(args, o, problem)) {
    case command::help: write_help(std::cout); return 0;
    case command::version: write_version("rovafit", std::cout); return 0;
    case command::bad:
        std::cerr << "rovafit: " << problem << '\n';
        write_usage(std::cerr);
        write_try_help("rovafit", std::cerr);
        return 1;
    case command::run: break;
    }
    // 2 the run
    take_stop_signals();
    return rovafit_run(o, std::cout, std::cerr, &stop_requested());
}
