// The options every program of the suite reads before anything else happens:
// --help and --version, written on standard output with status 0; "--", after
// which every argument is an operand even when it starts with '-'; and the
// refusal of any other argument that starts with '-' (one line and the usage
// on standard error, status 1), so that it is never taken as a file name.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct program_help {
    const char* name;      // the command, such as "rova"
    const char* synopsis;  // its operands, such as "DATA REPORT FORM"
    const char* text;      // the body of --help: what it does, reads and writes
};

struct option_outcome {
    bool go_on = true;                  // false: the program ends with `status`
    int status = 0;
    std::vector<std::string> operands;  // the arguments left for the program, in order
};

// The --version line of a program: "rovafit (ROVA suite) 0.91".
void write_version(const char* name, std::ostream& out);

// The last line of a refused command line: "Try 'rovafit --help' for more
// information."
void write_try_help(const char* name, std::ostream& err);

// args are the arguments without the program's name.
option_outcome read_standard_options(const std::vector<std::string>& args,
                                     const program_help& help, std::ostream& out,
                                     std::ostream& err);
