// SPDX-License-Identifier: Apache-2.0
// rovaimport CSV DATA [options]: a sounding data file (and with --form a form
// file) from delimited text exported by a spreadsheet or an instrument.
#include <iostream>
#include <string>
#include <vector>

#include "broken_pipe.h"
#include "run.h"

int main(int argc, char** argv)
{
    ignore_broken_pipe();
    std::vector<std::string> args(argv + 1, argv + argc);
    return rovaimport_run(args, std::cout, std::cerr);
}
