// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "standard_options.h"
#include "types.h"

namespace {

// The codes start far above the character codes that getopt_long itself returns, ':' for a missing
// value and '?' for an unknown option, so the switch can tell them apart.
enum option_code { opt_form = 1000, opt_lateral, opt_neighbour, opt_equivalence, opt_layers,
                   opt_layers_each, opt_no_equivalence, opt_max_iterations, opt_threads, opt_quiet };

// The entry of nulls must stay last, as getopt_long stops there. It also accepts unambiguous
// shortened names, so --lat works as --lateral, while --layers matches exactly although
// --layers-each starts the same. A new option needs a code above, a row here, a case in the switch
// and its lines in the usage and help texts.
const option long_options[] = {
    {"form", required_argument, nullptr, opt_form},
    {"lateral", required_argument, nullptr, opt_lateral},
    {"start-from-neighbour", no_argument, nullptr, opt_neighbour},
    {"equivalence", required_argument, nullptr, opt_equivalence},
    {"layers", required_argument, nullptr, opt_layers},
    {"layers-each", no_argument, nullptr, opt_layers_each},
    {"no-equivalence", no_argument, nullptr, opt_no_equivalence},
    {"max-iterations", required_argument, nullptr, opt_max_iterations},
    {"threads", required_argument, nullptr, opt_threads},
    {"quiet", no_argument, nullptr, opt_quiet},
    {nullptr, 0, nullptr, 0},
};

// Accepts the text only when all of it is one finite number: the empty text, \"5x\", \"1e999\",
// \"inf\" and \"nan\" are refused. v is overwritten even when the result is false.
bool read_number(const std::string& text, double& v)
{
    // strtod sets errno on a range error but does not clear it, so an older value would make a
    // good number look bad.
    errno = 0;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && errno == 0 && std::isfinite(v);
}

// Reads through a double, so \"1e2\" is taken as 100 and \"2.5\" is refused. The range is checked
// before the cast, which keeps the conversion to int defined, and out is left alone on failure.
bool read_whole(const std::string& text, int lo, int hi, int& out)
{
    double v = 0;
    if (!read_number(text, v) || v < lo || v > hi || v != std::floor(v)) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

// Reads the arguments in two passes, help and version first, then the options and names, followed
// by the checks between options. o is filled along the way, so after a bad result it may be partly
// changed and should not be used; problem is set only then. An option given twice keeps its last
// value.
profile_command parse_profile_options(const std::vector<std::string>& args, profile_options& o,
                                      std::string& problem)
{
    // Help and version win over every mistake elsewhere on the line: \"--bogus --help\" shows the
    // help. After -- the words are names, so the search stops there.
    for (const std::string& a : args) {
        if (a == "--") break;
        if (a == "--help" || a == "-h") return profile_command::help;
        if (a == "--version" || a == "-V") return profile_command::version;
    }
    // getopt_long wants a null-ended array of writable strings and reorders it, so it works on
    // copies. The pointers lead into the strings of copy, which must not grow or go away while
    // argv is used.
    std::vector<std::string> copy = args;
    std::vector<char*> argv;
    static char program[] = "rovaprofile";
    argv.push_back(program);
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The closing null is not counted: two arguments make four entries with the program's name,
    // and argc is 3.
    const int argc = static_cast<int>(argv.size()) - 1;

    // With glibc, 0 instead of 1 resets getopt's hidden state as well, so a second call in one
    // process starts afresh. These variables are global, so two threads must not parse at once.
    optind = 0;
    // Keeps getopt from printing messages of its own; the caller prints problem instead.
    opterr = 0;
    for (;;) {
        // There are no short options here. The leading colon makes a missing value come back as
        // ':' and not as '?', which gives it a message of its own.
        const int c = getopt_long(argc, argv.data(), ":", long_options, nullptr);
        if (c == -1) break;
        const std::string arg = optarg ? optarg : "";
        // After a long option optind stands behind it, so the entry before is the option as the
        // user wrote it, for use in the messages.
        const std::string written =
            optind >= 1 && optind <= argc ? argv[static_cast<std::size_t>(optind - 1)] : "";
        double v = 0;
        switch (c) {
        case opt_form:
            o.form = arg;
            // Reached by \"--form=\", which getopt_long takes as a value that is empty.
            if (arg.empty()) {
                problem = "--form takes a file name";
                return profile_command::bad;
            }
            break;
        case opt_lateral:
            if (!read_number(arg, v) || v < 0 || v > 10) {
                problem = "--lateral needs a relative standard deviation from 0 to 10 (such as 0.3), not \"" + arg + "\"";
                return profile_command::bad;
            }
            o.lateral = v;
            break;
        case opt_neighbour: o.start_from_neighbour = true; break;
        case opt_equivalence:
            if (!read_number(arg, v) || v <= 0) {
                problem = "--equivalence needs a percentage above 0, not \"" + arg + "\"";
                return profile_command::bad;
            }
            o.equivalence = v;
            break;
        case opt_no_equivalence: o.no_equivalence = true; break;
        case opt_layers_each: o.layers_each = true; break;
        case opt_layers: {
            // The search starts at the second character, so a leading minus stays part of the
            // number: \"-3\" is one count and is refused for its range. In \"3-6\" the dash is at
            // 1, which gives 3 and 6.
            const std::size_t dash = arg.find('-', 1);
            const bool ok = dash == std::string::npos
                                ? read_whole(arg, min_layers, max_layers, o.layers_low)
                                : read_whole(arg.substr(0, dash), min_layers, max_layers, o.layers_low) &&
                                      read_whole(arg.substr(dash + 1), min_layers, max_layers, o.layers_high);
            // A single count is kept as a range of one, so 4 becomes 4 to 4; the checks after the
            // loop tell a range by low being less than high.
            if (dash == std::string::npos) o.layers_high = o.layers_low;
            if (!ok || o.layers_high < o.layers_low) {
                problem = "--layers needs a layer count or a range of them within " +
                          std::to_string(min_layers) + "-" + std::to_string(max_layers) + ", not \"" + arg + "\"";
                return profile_command::bad;
            }
            break;
        }
        case opt_max_iterations:
            if (!read_whole(arg, 1, 100000, o.max_iterations)) {
                problem = "--max-iterations needs a whole number from 1 to 100000, not \"" + arg + "\"";
                return profile_command::bad;
            }
            break;
        case opt_threads:
            if (!read_whole(arg, 1, 1024, o.threads)) {
                problem = "--threads needs a whole number from 1 to 1024, not \"" + arg + "\"";
                return profile_command::bad;
            }
            break;
        case opt_quiet: o.quiet = true; break;
        case ':':
            problem = written + " takes a value";
            return profile_command::bad;
        default:
            problem = "unknown option '" + written + "'";
            return profile_command::bad;
        }
    }
    // getopt_long has moved the names behind the options, so they can be mixed on the command
    // line, and what follows -- is here too.
    std::vector<std::string> names(argv.begin() + optind, argv.begin() + argc);
    // These checks wait until all options are read, because the options may come in any order.
    if (o.layers_low < o.layers_high && (o.start_from_neighbour)) {
        problem = "--layers with a range chooses each count from many starts; --start-from-neighbour needs one count";
        return profile_command::bad;
    }
    // A range of one count, such as 4-4, leaves nothing to choose and is refused here as well.
    if (o.layers_each && !(o.layers_low < o.layers_high)) {
        problem = "--layers-each lets each station choose its count from a range; give --layers LOW-HIGH";
        return profile_command::bad;
    }
    if (o.layers_each && o.lateral > 0) {
        problem = "--layers-each gives the stations counts of their own; --lateral ties stations of one count";
        return profile_command::bad;
    }
    if (names.size() != 2) {
        problem = names.size() < 2 ? "PROFILE and OUTDIR are needed"
                                   : "too many names: \"" + names[2] + "\"";
        return profile_command::bad;
    }
    o.profile = names[0];
    o.outdir = names[1];
    // A profile names files beside it and the output is a folder: neither
    // can be a stream.
    const struct {
        // A reference to the strings in o, not a copy, so the table has to come after the two
        // names are stored.
        const std::string& name;
        const char* what;
    } files[] = {{o.profile, "the profile file"}, {o.outdir, "the output folder"}, {o.form, "--form"}};
    for (const auto& f : files)
        if (is_standard_stream(f.name)) {
            problem = standard_stream_refused(f.what);
            return profile_command::bad;
        }
    return profile_command::run;
}

// Printed alone after an error and as the head of the help, so both show the same synopsis.
void write_profile_usage(std::ostream& out)
{
    out << "Usage: rovaprofile PROFILE OUTDIR [--form FILE] [--lateral F] [--start-from-neighbour]\n"
           "                   [--layers N|LOW-HIGH [--layers-each]] [--equivalence P | --no-equivalence]\n"
           "                   [--max-iterations N]\n"
           "                   [--threads N] [--quiet]\n";
}

void write_profile_help(std::ostream& out)
{
    write_profile_usage(out);
    // The limits and defaults named here are plain text that nothing ties to the parser; a change
    // of either has to be made in both places.
    out << "\n"
           "Fits the layer model of every sounding of a profile (a table of stations,\n"
           "positions and sounding files, see rova-files(5)) and writes into OUTDIR each\n"
           "station's report (STATION.crd, which rova and rovafit continue), the profile\n"
           "table profile.tsv (one row per layer of each station, for rovaplot --section)\n"
           "and, on standard output, a line per station as it is done. A station that\n"
           "cannot be fitted is named with the reason and the others go on; the status\n"
           "is 0 only when every station was fitted and written.\n"
           "\n"
           "  --form FILE             the form file of rows that name none of their own\n"
           "  --lateral F             fit all stations together, the logs of neighbouring\n"
           "                          resistivities and depths tied with a relative standard\n"
           "                          deviation F (such as 0.3), looser with distance;\n"
           "                          0 (the default) fits the stations apart\n"
           "  --start-from-neighbour  each station starts from the fitted model of the one\n"
           "                          before it (the stations are then fitted in turn)\n"
           "  --layers N              every station with N layers (default: the form file's)\n"
           "  --layers LOW-HIGH       one layer count for the whole profile: each station\n"
           "                          fitted with every count of the range, the count whose\n"
           "                          information criterion summed over the stations is least\n"
           "  --layers-each           with --layers LOW-HIGH, each station the count of its own\n"
           "                          least information criterion\n"
           "  --equivalence P         ranges of each layer within P percent of the best RMS\n"
           "                          (default 5)\n"
           "  --no-equivalence        no ranges (faster)\n"
           "  --max-iterations N      iterations of each fit (default 100)\n"
           "  --threads N             threads (default: as many as the machine has, at most 8)\n"
           "  --quiet                 no line per station\n"
           "  --help                  show this help and exit\n"
           "  --version               show the version and exit\n"
           "  --                      end of the options\n"
           "\n"
           "More in the manual pages: man rovaprofile, man rova-files\n";
}
