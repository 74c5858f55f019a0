// SPDX-License-Identifier: Apache-2.0
#include "standard_options.h"

#include "suite_version.h"

namespace {

// The column 17 leaves two blanks after the longest shared option, "  -V, --version", which is 15
// wide. A help.text that ends in a newline gets an empty line before "Options:".
void write_help(const program_help& help, std::ostream& out)
{
    out << "Usage: " << help.name << ' ' << help.synopsis << '\n'
        << help.text << '\n'
        << "Options:\n"
        << standard_options_help(17) << '\n'
        << "More in the manual pages: man " << help.name << ", man rova-files\n";
}

void write_usage_error(const program_help& help, const std::string& message, std::ostream& err)
{
    err << help.name << ": " << message << '\n'
        << "Usage: " << help.name << ' ' << help.synopsis << '\n';
    write_try_help(help.name, err);
}

}  // namespace

// Arguments are compared whole and unknown ones passed over, so "-x -h" still asks for help.
standard_request find_standard_request(const std::vector<std::string>& args)
{
    for (const std::string& a : args) {
        if (a == "--") break;
        if (a == "-h" || a == "--help") return standard_request::help;
        if (a == "-V" || a == "--version") return standard_request::version;
    }
    return standard_request::none;
}

std::string standard_options_help(int column)
{
    auto line = [column](const std::string& option, const std::string& text) {
        std::string l = "  " + option;
        // The size is compared before the subtraction, which is unsigned and would wrap for an
        // option wider than the column; such an option gets one blank. With column 17, "  --" is 4
        // long and gets 13.
        l.append(l.size() < static_cast<std::size_t>(column) ? column - l.size() : 1, ' ');
        return l + text + '\n';
    };
    return line("-h, --help", "show this help and exit") +
           line("-V, --version", "show the version and exit") +
           line("--", "end of the options: a file name after it may start with '-'");
}

std::string standard_stream_refused(const std::string& what)
{
    return "'-' (standard input or output) cannot be " + what +
           "; give a file name (./- for a file named -)";
}

void write_version(const char* name, std::ostream& out)
{
    out << name << " (ROVA suite) " << suite_version << '\n';
}

void write_try_help(const char* name, std::ostream& err)
{
    err << "Try '" << name << " --help' for more information.\n";
}

option_outcome read_standard_options(const std::vector<std::string>& args,
                                     const program_help& help, std::ostream& out,
                                     std::ostream& err)
{
    // A request is answered before any operand is checked, so "in.crd - -V" prints the version
    // with status 0 instead of refusing the "-".
    switch (find_standard_request(args)) {
    case standard_request::help:
        write_help(help, out);
        return {false, 0, {}};
    case standard_request::version:
        write_version(help.name, out);
        return {false, 0, {}};
    case standard_request::none:
        break;
    }
    option_outcome result;
    bool options_end = false;
    for (const std::string& arg : args) {
        // This test comes first: further down, a "-" would be called an unknown option, or taken
        // as an operand after "--".
        if (is_standard_stream(arg)) {
            write_usage_error(help, standard_stream_refused("one of " + std::string(help.name) + "'s files"), err);
            return {false, 1, {}};
        } else if (options_end || arg.empty() || arg[0] != '-') {
            // An empty argument lands here too, tested before arg[0] is looked at. After the first
            // "--" a second one is an operand: "a -- -- b" gives a, --, b.
            result.operands.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else {
            write_usage_error(help, "unknown option '" + arg + "'", err);
            // The operands gathered so far are dropped with result.
            return {false, 1, {}};
        }
    }
    return result;
}
