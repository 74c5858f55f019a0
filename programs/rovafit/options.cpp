// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include <getopt.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "fit_parameters.h"
#include "standard_options.h"
#include "types.h"

namespace {

// Turns the command line into a fit_options and applies the list options to the readings and the
// bounds. parse_options answers help and version first, lets getopt_long part the options from the
// file names, checks values as they come and ends with the three files; the first mistake stops it
// with a message in problem. mask_readings and narrow_bounds are separate calls, as they need the
// sounding and the bounds, and they return an empty string for success or else the message. The
// codes start at 1000, clear of the characters ':' and '?' that getopt_long itself returns.
enum option_code { opt_fix = 1000, opt_equivalence, opt_no_equivalence, opt_max_iterations,
                   opt_quiet, opt_table, opt_start, opt_help, opt_version, opt_layers, opt_mask,
                   opt_bounds, opt_plot_bounds, opt_segments, opt_reference, opt_single_start,
                   opt_shifted_report };

// Each row has a null flag pointer, so getopt_long returns the code in the last column. The row of
// zeros marks the end of the table and must stay last.
const option long_options[] = {
    {"fix", required_argument, nullptr, opt_fix},
    {"equivalence", required_argument, nullptr, opt_equivalence},
    {"no-equivalence", no_argument, nullptr, opt_no_equivalence},
    {"max-iterations", required_argument, nullptr, opt_max_iterations},
    {"quiet", no_argument, nullptr, opt_quiet},
    {"table", required_argument, nullptr, opt_table},
    {"start", required_argument, nullptr, opt_start},
    {"layers", required_argument, nullptr, opt_layers},
    {"mask", required_argument, nullptr, opt_mask},
    {"bounds", required_argument, nullptr, opt_bounds},
    {"plot-bounds", no_argument, nullptr, opt_plot_bounds},
    {"segments", required_argument, nullptr, opt_segments},
    {"reference", required_argument, nullptr, opt_reference},
    {"single-start", no_argument, nullptr, opt_single_start},
    {"shifted-report", no_argument, nullptr, opt_shifted_report},
    {"help", no_argument, nullptr, opt_help},
    {"version", no_argument, nullptr, opt_version},
    {nullptr, 0, nullptr, 0},
};

bool read_number(const char* text, double& v)
{
    // strtod sets errno on overflow but does not clear it, so an old error would otherwise be
    // taken for a new one.
    errno = 0;
    char* end = nullptr;
    v = std::strtod(text, &end);
    // Refused are an empty text, trailing characters as in 5x, a value out of range, and the inf
    // and nan that strtod accepts. v is written in any case, so callers must look at the result
    // first.
    return end != text && *end == '\0' && errno == 0 && std::isfinite(v);
}

// A whole number from low to high.
bool read_count(const std::string& text, int low, int high, int& v)
{
    double d = 0;
    // Going through read_number means that 1e1 is taken as 10 while 2.5 is refused; v is left
    // alone on failure.
    if (!read_number(text.c_str(), d) || d != std::floor(d) || d < low || d > high) return false;
    v = static_cast<int>(d);
    return true;
}

std::vector<std::string> split(const std::string& list, char at)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = list.find(at, start);
        // At the last piece end is npos, and substr cuts the oversized count at the end of the
        // text. Empty pieces are kept: "3,,7" gives three pieces, and an empty list gives one.
        out.push_back(list.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

}  // namespace

std::string mask_readings(const std::string& list, sounding& snd)
{
    for (const std::string& item : split(list, ',')) {
        const std::size_t dash = item.find('-');
        int first = 0, last = 0;
        // With a dash both sides must be numbers, so "7-" and "-9" fail on their empty side, while
        // 7-9 reads as 7 and 9.
        const bool ok = dash == std::string::npos
                            ? read_count(item, 1, snd.n, first)
                            : read_count(item.substr(0, dash), 1, snd.n, first) &&
                                  read_count(item.substr(dash + 1), 1, snd.n, last);
        if (!ok || (dash != std::string::npos && last < first))
            return "--mask " + list + ": \"" + item + "\" is not a reading number or range of 1 to " +
                   std::to_string(snd.n);
        if (dash == std::string::npos) last = first;
        // Marks are only added: an overlap between items changes nothing, and the marks of items
        // before a refused one stay.
        for (int i = first; i <= last; ++i) snd.m[static_cast<std::size_t>(i)].masked = true;
    }
    return "";
}

std::string narrow_bounds(const std::string& list, fit_bounds& b)
{
    for (const std::string& item : split(list, ',')) {
        const std::size_t eq = item.find('=');
        const std::string name = item.substr(0, eq);
        // "rho=10:" gives the ends "10" and "", while an item without an equals sign gives none
        // and is refused by the count below.
        const std::vector<std::string> ends =
            eq == std::string::npos ? std::vector<std::string>{} : split(item.substr(eq + 1), ':');
        double* low = name == "rho" ? &b.rho_low : name == "depth" ? &b.depth_low : nullptr;
        double* high = name == "rho" ? &b.rho_high : name == "depth" ? &b.depth_high : nullptr;
        if (low == nullptr || ends.size() != 2)
            return "--bounds " + list + ": \"" + item + "\" should be rho=LOW:HIGH or depth=LOW:HIGH";
        // Starting from the present bounds lets an empty end keep its side: with rho_high at 5000,
        // "rho=10:" leaves 10 to 5000.
        double v[2] = {*low, *high};
        for (int k = 0; k < 2; ++k) {
            const std::string& text = ends[static_cast<std::size_t>(k)];
            if (text.empty()) continue;
            if (!read_number(text.c_str(), v[k]) || !(v[k] > 0))
                return "--bounds " + list + ": \"" + text + "\" is not a number above 0";
        }
        // Both ends are checked before either is stored, so a refused item changes nothing itself;
        // equal ends are refused too.
        if (!(v[0] < v[1]))
            return "--bounds " + list + ": the " + name + " bounds " + ends[0] + ":" + ends[1] +
                   " leave nothing between them";
        *low = v[0];
        *high = v[1];
    }
    return "";
}

command parse_options(const std::vector<std::string>& args, fit_options& o, std::string& problem)
{
    // These are answered before any option is checked, so a request for help does not fail on
    // another mistake in the line.
    switch (find_standard_request(args)) {
    case standard_request::help: return command::help;
    case standard_request::version: return command::version;
    case standard_request::none: break;
    }

    // getopt_long takes char pointers and reorders them, so it works on this copy. No string may
    // be added to copy once argv points into it.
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
        // There are no short options. The leading colon makes a missing value come back as ':'
        // instead of '?', which gives it a message of its own.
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
        // o.equivalence is not touched, so a line with both options leaves both set and is not
        // refused here.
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
        case opt_start:
            // Unlike --table, where - stands for standard output, the start report may not be a
            // standard stream.
            if (is_standard_stream(arg)) {
                problem = standard_stream_refused("the --start report");
                return command::bad;
            }
            o.start = arg;
            break;
        case opt_layers: {
            const std::size_t dash = arg.find('-');
            const bool ok = dash == std::string::npos
                                ? read_count(arg, min_layers, max_layers, o.layers_low)
                                : read_count(arg.substr(0, dash), min_layers, max_layers, o.layers_low) &&
                                      read_count(arg.substr(dash + 1), min_layers, max_layers, o.layers_high);
            // A single count is a range of one: 4 gives 4 to 4, 2-6 gives 2 to 6, and 6-2 is
            // refused below.
            if (dash == std::string::npos) o.layers_high = o.layers_low;
            if (!ok || o.layers_high < o.layers_low) {
                problem = "--layers needs a layer count or a range of them within " +
                          std::to_string(min_layers) + "-" + std::to_string(max_layers) +
                          " (such as 4 or 2-6), not \"" + arg + "\"";
                return command::bad;
            }
            break;
        }
        // This list and that of --bounds are kept as text here; mask_readings checks the numbers
        // against the count of readings, which takes a sounding.
        case opt_mask: o.mask = arg; break;
        case opt_bounds: o.bounds = arg; break;
        case opt_plot_bounds: o.plot_bounds = true; break;
        case opt_segments:
            if (arg != "shift") {
                problem = "--segments takes shift, not \"" + arg + "\"";
                return command::bad;
            }
            o.shift_segments = true;
            break;
        case opt_reference:
            if (!read_number(arg.c_str(), v) || !(v > 0)) {
                problem = "--reference needs the MN/2 of a segment, above 0, not \"" + arg + "\"";
                return command::bad;
            }
            o.reference_mn2 = static_cast<float>(v);
            break;
        case opt_single_start: o.single_start = true; break;
        case opt_shifted_report: o.shifted_report = true; break;
        case ':':
            problem = "the option " + written + " needs a value";
            return command::bad;
        // getopt_long also answers '?' for an abbreviation that fits several options and for a
        // value given to an option that takes none.
        default:
            problem = "unknown option '" + written + "'";
            return command::bad;
        }
    }
    std::vector<std::string> files;  // what getopt_long moved behind the options
    for (int i = optind; i < argc; ++i) files.emplace_back(argv[static_cast<std::size_t>(i)]);
    // The files are counted after the options, so a bad option is reported before a wrong number
    // of files.
    if (files.size() != 3) {
        problem = "three files are needed (DATA REPORT FORM), " + std::to_string(files.size()) +
                  (files.size() == 1 ? " was given" : " were given");
        return command::bad;
    }
    for (const std::string& f : files)
        if (is_standard_stream(f)) {
            problem = standard_stream_refused("DATA, REPORT or FORM");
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
           "               [--max-iterations N] [--quiet] [--table FILE] [--start FILE]\n"
           "               [--layers N|A-B] [--mask LIST] [--bounds LIST | --plot-bounds]\n"
           "               [--segments shift [--reference MN2] [--shifted-report]]\n"
           "               [--single-start]\n";
}

void write_help(std::ostream& out)
{
    // main prints the same text after a bad command line, so the synopsis is written only once.
    write_usage(out);
    // The limits and defaults in this text are typed by hand, while parse_options takes its layer
    // limits from min_layers and max_layers, so a change to those needs one here. The option
    // descriptions start after 22 characters, the number passed to standard_options_help.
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
           "                      (- for standard output; the console lines then go to\n"
           "                      standard error)\n"
           "  --start FILE        the start model from this report instead\n"
           "  --layers N|A-B      fit N layers, or each count A to B (within 2-10) with a\n"
           "                      table of their misfits and information criteria; the\n"
           "                      report is of the recommended count\n"
           "  --mask LIST         leave readings out of the fit, by number: 3,7-9\n"
           "  --bounds LIST       narrow the fit's bounds: rho=LOW:HIGH,depth=LOW:HIGH (by\n"
           "                      default 0.1x the least to 10x the greatest observed value,\n"
           "                      depths from a twentieth of the least spacing to the greatest)\n"
           "  --plot-bounds       the form file's ranges as the bounds (what rova can draw)\n"
           "  --segments shift    fit a factor per Schlumberger MN/2 segment but the\n"
           "                      reference (the one of the most readings)\n"
           "  --reference MN2     the reference segment's MN/2\n"
           "  --shifted-report    the report holds the shifted observations (each row says\n"
           "                      shifted=F); by default it holds the originals\n"
           "  --single-start      fit from the start model alone (no global start)\n"
        << standard_options_help(22)
        << "\n"
           "More in the manual pages: man rovafit, man rova-files\n";
}
