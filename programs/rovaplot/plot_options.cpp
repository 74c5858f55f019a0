#include "plot_options.h"

#include <getopt.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "number_scan.h"

namespace {

constexpr int max_side = 10000;  // pixels or points of one side of the picture

const option long_options[] = {
    {"size", required_argument, nullptr, 's'},
    {"x-range", required_argument, nullptr, 'x'},
    {"y-range", required_argument, nullptr, 'y'},
    {"title", required_argument, nullptr, 't'},
    {"ranges", required_argument, nullptr, 'r'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

bool read_side(std::string_view text, int& out)
{
    if (text.empty() || text.size() > 5) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    int v = 0;
    if (!scan_int(text, v) || v < 1 || v > max_side) return false;
    out = v;
    return true;
}

std::string read_size(const std::string& text, plot_options& o)
{
    std::size_t x = text.find('x');
    if (x == std::string::npos || !read_side(std::string_view(text).substr(0, x), o.width) ||
        !read_side(std::string_view(text).substr(x + 1), o.height))
        return "--size takes WIDTHxHEIGHT, two whole numbers from 1 to " +
               std::to_string(max_side) + " (such as 800x600), not \"" + text + "\"";
    return "";
}

std::string read_range(const char* name, const std::string& lo, const char* hi, axis_range& r)
{
    std::string what = std::string("--") + name;
    if (!hi) return what + " takes two numbers, MIN and MAX";
    float a = 0, b = 0;
    if (!scan_real(lo, 0, a) || !scan_real(hi, 0, b))
        return what + " takes two numbers, MIN and MAX, not \"" + lo + "\" and \"" + hi + "\"";
    if (!(a > 0 && a < b))
        return what + " " + lo + " " + hi + ": MIN should be above 0 and below MAX";
    r.given = true;
    r.min = a;
    r.max = b;
    return "";
}

}  // namespace

const char* plot_usage()
{
    return "Usage: rovaplot REPORT OUTPUT [--size WxH] [--x-range MIN MAX] [--y-range MIN MAX]\n"
           "                [--title TEXT] [--ranges FILE]\n";
}

const char* plot_help()
{
    return "Draws an interpretation report as a figure: the observed and calculated\n"
           "apparent resistivities, the model's curve and the layer model on log-log\n"
           "axes, with the layer table and the misfit. OUTPUT is written as PNG, SVG\n"
           "or PDF by its extension (.png, .svg, .pdf).\n"
           "\n"
           "  --size WxH           picture size, pixels for PNG, points for SVG and PDF\n"
           "                       (default 800x600)\n"
           "  --x-range MIN MAX    distance and depth axis in m (default: whole decades\n"
           "                       around the readings and the model)\n"
           "  --y-range MIN MAX    apparent resistivity axis in ohm-m (default likewise)\n"
           "  --title TEXT         the figure's title (default: the report's file name)\n"
           "  --ranges FILE        equivalence ranges of the layers, the table that\n"
           "                       rovafit --table writes, shaded around the model\n"
           "  --help               show this help and exit\n"
           "  --version            show the version and exit\n"
           "  --                   end of the options: a file name after it may start with '-'\n"
           "\n"
           "More in the manual pages: man rovaplot, man rova-files\n";
}

options_result read_plot_options(int argc, char** argv)
{
    options_result result;
    plot_options& o = result.options;
    // Options are answered in order; --help and --version win even after a
    // mistake, so the first error is kept until the whole line is read.
    std::string& error = result.error;
    auto keep = [&error](const std::string& e) {
        if (error.empty()) error = e;
    };

    optind = 0;  // a fresh scan, also when called again
    opterr = 0;
    for (;;) {
        int index = -1;
        int c = getopt_long(argc, argv, ":hV", long_options, &index);
        if (c == -1) break;
        switch (c) {
        case 's':
            keep(read_size(optarg, o));
            break;
        case 'x':
        case 'y': {
            // The second value is the word after the first one.
            const char* hi = optind < argc ? argv[optind] : nullptr;
            if (hi) ++optind;
            keep(read_range(c == 'x' ? "x-range" : "y-range", optarg, hi, c == 'x' ? o.x : o.y));
            break;
        }
        case 't':
            o.has_title = true;
            o.title = optarg;
            break;
        case 'r':
            o.ranges_file = optarg;
            if (o.ranges_file.empty()) keep("--ranges takes a file name");
            break;
        case 'h':
            o.help = true;
            break;
        case 'V':
            o.version = true;
            break;
        case ':':
            keep(std::string(argv[optind - 1]) + " takes a value");
            break;
        default:
            if (optopt != 0)
                keep(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            else
                keep(std::string("unknown option '") + argv[optind - 1] + "'");
            break;
        }
    }
    std::vector<std::string> files(argv + optind, argv + argc);
    if (files.size() != 2)
        keep(files.size() < 2 ? "REPORT and OUTPUT are needed"
                              : "too many file names: \"" + files[2] + "\"");
    else
        o.report = files[0], o.output = files[1];
    if (o.help || o.version) error.clear();
    return result;
}
