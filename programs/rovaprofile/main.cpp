// SPDX-License-Identifier: Apache-2.0
// rovaprofile: the soundings of a profile fitted station by station, or all
// together with lateral ties, into reports and one profile table.
//
//   rovaprofile PROFILE OUTDIR [options]
//
// 1 options (--help and --version first)  2 the run (profile_run.cpp).
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "options.h"
#include "profile_run.h"
#include "standard_options.h"
#include "stop_signals.h"

int main(int argc, char** argv)
{
    // A closed pipe on standard output ends the run with EPIPE, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    const std::vector<std::string> args(argv + 1, argv + argc);
    profile_options o;
    std::string problem;
    switch (parse_profile_options(args, o, problem)) {
    case profile_command::help: write_profile_help(std::cout); return 0;
    case profile_command::version: write_version("rovaprofile", std::cout); return 0;
    case profile_command::bad:
        std::cerr << "rovaprofile: " << problem << '\n';
        write_profile_usage(std::cerr);
        write_try_help("rovaprofile", std::cerr);
        return 1;
    case profile_command::run: break;
    }
    // Ctrl-C, SIGTERM and SIGHUP stop the run; the stations fitted are kept.
    take_stop_signals();
    return rovaprofile_run(o, std::cout, std::cerr, &stop_requested());
}
