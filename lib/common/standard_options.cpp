#include "standard_options.h"

#include "suite_version.h"

namespace {

void write_help(const program_help& help, std::ostream& out)
{
    out << "Usage: " << help.name << ' ' << help.synopsis << '\n'
        << help.text << '\n'
        << "Options:\n"
        << "  --help     show this help and exit\n"
        << "  --version  show the version and exit\n"
        << "  --         end of the options: a file name after it may start with '-'\n"
        << '\n'
        << "More in the manual pages: man " << help.name << ", man rova-files\n";
}

}  // namespace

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
    option_outcome result;
    bool options_end = false;
    for (const std::string& arg : args) {
        if (options_end || arg.empty() || arg[0] != '-') {
            result.operands.push_back(arg);
        } else if (arg == "--") {
            options_end = true;
        } else if (arg == "--help") {
            write_help(help, out);
            return {false, 0, {}};
        } else if (arg == "--version") {
            write_version(help.name, out);
            return {false, 0, {}};
        } else {
            err << help.name << ": unknown option '" << arg << "'\n"
                << "Usage: " << help.name << ' ' << help.synopsis << '\n';
            write_try_help(help.name, err);
            return {false, 1, {}};
        }
    }
    return result;
}
