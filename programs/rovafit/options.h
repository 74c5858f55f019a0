// The command line of rovafit: DATA REPORT FORM and the options, read with
// getopt_long, options before or after the files.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct fit_options {
    std::string data, report, form;  // the three files, in rova's order
    std::string fix;                 // --fix LIST, held parameters ("" none)
    double equivalence = 5.0;        // --equivalence P, percent
    bool no_equivalence = false;     // --no-equivalence
    int max_iterations = 100;        // --max-iterations N
    bool quiet = false;              // --quiet: no progress lines
    std::string table;               // --table FILE ("" none)
    std::string start;               // --start FILE: the start model's report ("" none)
};

// What the command line asks for.
enum class command { run, help, version, bad };

// Reads args (without the program name). --help and --version are answered
// before anything else, wherever they stand (up to a "--"). For a bad
// command line problem says why, in one line.
command parse_options(const std::vector<std::string>& args, fit_options& o, std::string& problem);

void write_usage(std::ostream& out);  // the usage line
void write_help(std::ostream& out);   // the usage line and every option
