// SPDX-License-Identifier: Apache-2.0
// The options every program of the suite reads before anything else happens:
// -h or --help and -V or --version, written on standard output with status 0
// wherever they stand before a "--"; "--", after which every argument is an
// operand even when it starts with '-'; and the refusal of any other argument
// that starts with '-' (one line and the usage on standard error, status 1),
// so that it is never taken as a file name. A lone "-" names standard input
// or output where a program can use it, and is refused everywhere else.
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

// What a command line asks before anything else is looked at: -h or --help,
// -V or --version, the first of them that stands before a "--".
enum class standard_request { none, help, version };
standard_request find_standard_request(const std::vector<std::string>& args);

// The lines of --help for the options above, each description starting in
// the given column (counted from 0), as the program's other options do.
std::string standard_options_help(int column);

// "-" as a file name: standard input or output.
inline bool is_standard_stream(const std::string& name) { return name == "-"; }
// The message for a "-" where a program needs a file: what names the operand
// or option ("the report", "--start").
std::string standard_stream_refused(const std::string& what);

// args are the arguments without the program's name. Operands that are a
// lone "-" are refused (standard_stream_refused).
option_outcome read_standard_options(const std::vector<std::string>& args,
                                     const program_help& help, std::ostream& out,
                                     std::ostream& err);
