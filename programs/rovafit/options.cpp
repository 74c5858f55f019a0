#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace {

enum option_code { opt_fix = 1000, opt_equivalence, opt_no_equivalence, opt_max_iterations,
                   opt_quiet, opt_table, opt_start, opt_help, opt_version };

const option long_options[] = {
    {"fix", required_argument, nullptr, opt_fix},
    {"equivalence", required_argument, nullptr, opt_equivalence},
    {"no-equivalence", no_argument, nullptr, opt_no_equivalence},
    {"max-iterations", required_argument, nullptr, opt_max_iterations},
    {"quiet", no_argument, nullptr, opt_quiet},
    {"table", required_argument, nullptr, opt_table},
    {"start", required_argument, nullptr, opt_start},
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

bool read_number(const char* text, double& v)
{
    errno = 0;
    char* end = nullptr;
    v = std::strtod(text, &end);
    return end != text && *end == '\0' && errno == 0 && std::isfinite(v);
}

}  // namespace

command parse_options(const std::vector<std::string>& args, fit_options& o, std::string& problem)
{
    for (const std::string& a : args) {
        if (a == "--") break;
        if (a == "--help") return command::help;
        if (a == "--version") return command::version;
    }

    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    static char program[] = "rovafit";
    argv.push_back(program);
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(argv.size()) - 1;

    optind = 0;  // glibc: start afresh (and permute), whatever was read before
    opterr = 0;  // the messages are ours
    for (;;) {
        const int c = getopt_long(argc, argv.data(), ":", long_options, nullptr);
        if (c == -1) break;
        const std::string arg = optarg ? optarg : "";
        // The option as written, for messages: the word just read.
        const std::string written =
            optind >= 1 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
        double v = 0;
        switch (c) {
        case opt_fix: o.fix = arg; break;
        case opt_equivalence:
            if (!read_number(arg.c_str(), v) || v <= 0) {
                problem = "--equivalence needs a percentage above 0, not \"" + arg + "\"";
                return command::bad;
            }
            o.equivalence = v;
            break;
        case opt_no_equivalence: o.no_equivalence = true; break;
        case opt_max_iterations:
            if (!read_number(arg.c_str(), v) || v < 1 || v > 100000 || v != std::floor(v)) {
                problem = "--max-iterations needs a whole number from 1 to 100000, not \"" + arg + "\"";
                return command::bad;
            }
            o.max_iterations = static_cast<int>(v);
            break;
        case opt_quiet: o.quiet = true; break;
        case opt_table: o.table = arg; break;
        case opt_start: o.start = arg; break;
        case ':':
            problem = "the option " + written + " needs a value";
            return command::bad;
        default:
            problem = "unknown option '" + written + "'";
            return command::bad;
        }
    }
    std::vector<std::string> files;  // what getopt_long moved behind the options
    for (int i = optind; i < argc; ++i) files.emplace_back(argv[static_cast<std::size_t>(i)]);
    if (files.size() != 3) {
        problem = "three files are needed (DATA REPORT FORM), " + std::to_string(files.size()) +
                  (files.size() == 1 ? " was given" : " were given");
        return command::bad;
    }
    o.data = files[0];
    o.report = files[1];
    o.form = files[2];
    return command::run;
}

void write_usage(std::ostream& out)
{
    out << "Usage: rovafit DATA REPORT FORM [--fix LIST] [--equivalence P | --no-equivalence]\n"
           "               [--max-iterations N] [--quiet] [--table FILE] [--start FILE]\n";
}

void write_help(std::ostream& out)
{
    write_usage(out);
    out << "\n"
           "Fits the layer model of a resistivity sounding by least squares and writes\n"
           "the interpretation report as rova does, from the fitted model.\n"
           "\n"
           "  DATA    a sounding data file (the start is the initial model rova draws)\n"
           "          or an earlier report (its model is the start)\n"
           "  REPORT  the report to write\n"
           "  FORM    the form file (input and array type, RMS method, ranges, layers)\n"
           "\n"
           "  --fix LIST          hold parameters at their start values, e.g. r2,d3,t1:\n"
           "                      rK resistivity of layer K, dK depth of interface K,\n"
           "                      tK thickness of layer K\n"
           "  --equivalence P     ranges of the parameters over which some model fits\n"
           "                      within P % of the best RMS (default 5)\n"
           "  --no-equivalence    no ranges\n"
           "  --max-iterations N  iterations of the fit (default 100)\n"
           "  --quiet             no progress lines\n"
           "  --table FILE        the parameters and their ranges, tab-separated\n"
           "  --start FILE        the start model from this report instead\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "  --                  end of the options: a file name after it may start with '-'\n"
           "\n"
           "More in the manual pages: man rovafit, man rova-files\n";
}
