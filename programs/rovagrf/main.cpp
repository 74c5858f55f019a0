// SPDX-License-Identifier: Apache-2.0
// rovagrf <report> <plot-description file>: turns an interpretation report
// into the plot tables outp1.dat (layer model), outp2.dat (observed) and
// outp3.dat (calculated) in the current directory, asks for the axis ranges
// and the plot's physical size, and writes the plot-description file.
#include <iostream>
#include <string>
#include <vector>

#include "broken_pipe.h"
#include "failure_message.h"
#include "rovagrf_help.h"
#include "run.h"

int main(int argc, char** argv)
{
    ignore_broken_pipe();
    std::vector<std::string> args(argv + 1, argv + argc);
    option_outcome options = read_standard_options(args, rovagrf_help, std::cout, std::cerr);
    if (!options.go_on) return options.status;
    console c{std::cin, std::cout, std::cerr};
    try {
        return rovagrf_run(options.operands, "", c);
    } catch (...) {
        std::cerr << "rovagrf: " << failure_message(std::current_exception()) << "\n";
        return 1;
    }
}
