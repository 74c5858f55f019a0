// SPDX-License-Identifier: Apache-2.0
#include "plot_options.h"

#include <getopt.h>

#include <charconv>
#include <cstdio>
#include <cmath>
#include <string_view>
#include <vector>

#include "number_scan.h"

namespace {

// Reads the command line into plot_options and, as a separate step, turns the requested size into
// whole pixels or points. The small readers return an empty string on success and a message
// otherwise, and they store their values after the checks have passed, so a refused value leaves
// the earlier one in place. read_plot_options keeps the first of these messages.
// resolve_picture_size has to wait until the whole line is read, because --dpi may follow --size
// and the result depends on the picture's format.
constexpr int max_side = 10000;  // pixels or points of one side of the picture

// The last field is what getopt_long returns for the option. Letters such as 's' or 'P' are just
// case labels here: the short option string lists h and V alone, so -s is unknown. The row of
// zeros ends the table.
const option long_options[] = {
    {"size", required_argument, nullptr, 's'},
    {"x-range", required_argument, nullptr, 'x'},
    {"y-range", required_argument, nullptr, 'y'},
    {"title", required_argument, nullptr, 't'},
    {"ranges", required_argument, nullptr, 'r'},
    {"section", no_argument, nullptr, 'P'},
    {"misfit", no_argument, nullptr, 'M'},
    {"dpi", required_argument, nullptr, 'd'},
    {"font-size", required_argument, nullptr, 'f'},
    {"x-axis", required_argument, nullptr, 'a'},
    {"sounding", required_argument, nullptr, 'S'},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {nullptr, 0, nullptr, 0},
};

// A positive decimal number, the whole text (locale-independent).
bool read_positive(std::string_view text, double& out)
{
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // from_chars also reads "inf" and "nan": !(v > 0) is true for a NaN and isfinite stops
    // infinity. Comparing end with the end of the text refuses trailing characters, as in "12abc".
    if (ec != std::errc() || end != text.data() + text.size() || !(v > 0) || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// With whole set, digits alone are accepted, so "8e2" and "800.0" are refused although
// read_positive would take them. A side with a unit may be a fraction, such as 4.5.
bool read_side(std::string_view text, bool whole, double& out)
{
    if (text.empty() || text.size() > 12) return false;
    if (whole)
        for (char c : text)
            if (c < '0' || c > '9') return false;
    return read_positive(text, out);
}

// WIDTHxHEIGHT with an optional unit after the height: pt, cm, mm, in.
std::string read_size(const std::string& text, plot_options& o)
{
    struct unit_name {
        const char* name;
        size_unit unit;
    } const units[] = {{"pt", size_unit::pt}, {"cm", size_unit::cm}, {"mm", size_unit::mm}, {"in", size_unit::in}};
    std::string_view t = text;
    size_unit unit = size_unit::plain;
    for (const unit_name& u : units)
        if (t.size() > 2 && t.substr(t.size() - 2) == u.name) {
            unit = u.unit;
            t.remove_suffix(2);
        }
    // The first x splits the text: "16x12cm", with its unit removed, gives 16 and 12. A second x
    // stays in the height part and makes read_side fail.
    std::size_t x = t.find('x');
    double w = 0, h = 0;
    // Plain numbers are already pixels or points, so max_side can be applied here. A length with a
    // unit is checked in resolve_picture_size, once its converted size is known.
    bool whole = unit == size_unit::plain;
    if (x == std::string_view::npos || !read_side(t.substr(0, x), whole, w) ||
        !read_side(t.substr(x + 1), whole, h) || (whole && (w > max_side || h > max_side)))
        return "--size takes WIDTHxHEIGHT, whole pixels (PNG) or points (SVG, PDF) from 1 to " +
               std::to_string(max_side) + " such as 800x600, or a length with its unit such as "
               "16x12cm, 160x120mm, 6x4.5in or 453x340pt; not \"" + text + "\"";
    o.width = w, o.height = h, o.unit = unit;
    return "";
}

// Both limits are allowed values, and the message prints them from lo and hi, so it follows a
// change at the call.
std::string read_number_option(const char* name, const std::string& text, double lo, double hi,
                               double& out)
{
    double v = 0;
    if (!read_positive(text, v) || v < lo || v > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", lo, hi);
        return std::string("--") + name + " takes a number from " + range + ", not \"" + text + "\"";
    }
    out = v;
    return "";
}

std::string read_range(const char* name, const std::string& lo, const char* hi, axis_range& r)
{
    std::string what = std::string("--") + name;
    if (!hi) return what + " takes two numbers, MIN and MAX";
    float a = 0, b = 0;
    if (!scan_real(lo, 0, a) || !scan_real(hi, 0, b))
        return what + " takes two numbers, MIN and MAX, not \"" + lo + "\" and \"" + hi + "\"";
    // The axes are logarithmic, so MIN has to be above 0. The comparison is between floats: two
    // numbers that round to the same float count as equal and are refused.
    if (!(a > 0 && a < b))
        return what + " " + lo + " " + hi + ": MIN should be above 0 and below MAX";
    r.given = true;
    r.min = a;
    r.max = b;
    return "";
}

}  // namespace

std::string resolve_picture_size(const plot_options& o, bool png, picture_size& out)
{
    // Points per unit of the given size.
    double points = 1;
    switch (o.unit) {
    // Plain PNG pixels are turned into points here and back below, so the resolution cancels out:
    // 800 at 150 dpi is 384 points and again 800 pixels. Rounding removes any small error of the
    // two steps.
    case size_unit::plain: points = png ? 72 / o.dpi : 1; break;
    case size_unit::pt: points = 1; break;
    case size_unit::cm: points = 72 / 2.54; break;
    case size_unit::mm: points = 72 / 25.4; break;
    case size_unit::in: points = 72; break;
    }
    out.units_per_point = png ? o.dpi / 72 : 1;
    double w = std::round(o.width * points * out.units_per_point);
    double h = std::round(o.height * points * out.units_per_point);
    const char* units = png ? "pixels" : "points";
    // Tested after rounding, so a tiny length is caught too: 0.1 mm is 0.28 points, which rounds
    // to 0.
    if (w < 1 || h < 1 || w > max_side || h > max_side) {
        char text[160];
        std::snprintf(text, sizeof text, "--size gives a picture of %.0f x %.0f %s; each side must be from 1 to %d",
                      w, h, units, max_side);
        return text;
    }
    out.width = static_cast<int>(w);
    out.height = static_cast<int>(h);
    return "";
}

const char* plot_usage()
{
    return "Usage: rovaplot REPORT OUTPUT [--size WxH[UNIT]] [--dpi N] [--font-size PT]\n"
           "                [--x-range MIN MAX] [--y-range MIN MAX] [--x-axis ab2|a]\n"
           "                [--title TEXT] [--sounding FILE] [--ranges FILE]\n"
           "       rovaplot --section PROFILE_TABLE OUTPUT [--size WxH[UNIT]] [--dpi N]\n"
           "                [--font-size PT] [--title TEXT] [--misfit]\n";
}

// The defaults quoted in this text are typed by hand, so a changed default has to be changed here
// as well.
const char* plot_help()
{
    return "Draws an interpretation report as a figure for a survey report: the observed\n"
           "and calculated apparent resistivities, the model's curve and the layer model\n"
           "on log-log axes, a caption (station, source, array, misfit, readings), a\n"
           "legend and the layer table. OUTPUT is written as PNG, SVG or PDF by its\n"
           "extension (.png, .svg, .pdf).\n"
           "\n"
           "  --size WxH[UNIT]     picture size: plain numbers are pixels for PNG and\n"
           "                       points for SVG and PDF; with a unit, cm, mm, in or pt,\n"
           "                       a length for every format (a PNG then has --dpi\n"
           "                       pixels per inch); default 16x12cm\n"
           "  --dpi N              pixels per inch of a PNG (default 150); text in points\n"
           "                       is drawn at this resolution in a PNG of any size\n"
           "  --font-size PT       body text in points (default 9); the title is larger,\n"
           "                       no text is smaller\n"
           "  --x-range MIN MAX    distance and depth axis in m (default: whole decades\n"
           "                       around the readings and the model)\n"
           "  --y-range MIN MAX    resistivity axis in ohm-m (default likewise)\n"
           "  --x-axis ab2|a       a Wenner sounding against AB/2 or against the spacing a\n"
           "                       (default a when every reading has MN/2 = AB/2 / 3)\n"
           "  --title TEXT         the figure's title (default: the sounding's title with\n"
           "                       --sounding, else the report's file name)\n"
           "  --sounding FILE      the sounding data file the report was made from: its\n"
           "                       title (station) and note lines go into the caption\n"
           "  --ranges FILE        equivalence ranges of the layers, the table that\n"
           "                       rovafit --table writes, shaded around the model\n"
           "  --section            draw the profile table of rovaprofile (with the reports\n"
           "                       it names) as a geoelectric section: the stations' layer\n"
           "                       models side by side, coloured by resistivity, below\n"
           "                       them the pseudo-section of the observed values\n"
           "  --misfit             with --section: a third panel, each reading's misfit\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and exit\n"
           "  --                   end of the options: a file name after it may start with '-'\n"
           "\n"
           "OUTPUT - writes the figure as SVG on standard output.\n"
           "\n"
           "More in the manual pages: man rovaplot, man rova-files\n";
}

// An empty error in the result means the line was accepted. With an error set, the options may be
// partly filled: those read without a mistake are stored, and report and output are set when
// exactly two file names remain.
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
    // Keeps getopt from printing its own messages; mistakes are reported through error instead.
    opterr = 0;
    for (;;) {
        int index = -1;
        // The leading colon makes getopt return ':' for a missing value, which sets it apart from
        // an unknown option.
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
            // getopt hands over one value per option, so the second is stepped over by hand;
            // otherwise the 100 of "--x-range 1 100" would be left among the file names. The word
            // is taken even if it starts with a dash, and read_range judges whether it is a
            // number.
            if (hi) ++optind;
            keep(read_range(c == 'x' ? "x-range" : "y-range", optarg, hi, c == 'x' ? o.x : o.y));
            break;
        }
        case 't':
            // The flag tells an empty title that was given from no title at all.
            o.has_title = true;
            o.title = optarg;
            break;
        case 'd':
            // The lower limit also keeps dpi above zero, as resolve_picture_size divides by it.
            keep(read_number_option("dpi", optarg, 30, 2400, o.dpi));
            break;
        case 'f':
            keep(read_number_option("font-size", optarg, 4, 72, o.font_size));
            break;
        case 'a': {
            std::string_view v = optarg;
            if (v == "ab2") o.x_axis = x_axis_choice::ab2;
            else if (v == "a") o.x_axis = x_axis_choice::a;
            else keep(std::string("--x-axis takes ab2 or a, not \"") + optarg + "\"");
            break;
        }
        case 'S':
            o.sounding_file = optarg;
            if (o.sounding_file.empty()) keep("--sounding takes a file name");
            break;
        case 'P':
            o.section = true;
            break;
        case 'M':
            o.misfit = true;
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
            // optind has already moved past the option, so the word before it is the one lacking a
            // value.
            keep(std::string(argv[optind - 1]) + " takes a value");
            break;
        default:
            // For an unknown short option optopt holds its letter, which is named because the word
            // may be a cluster such as -qh. For an unknown long option it is 0, and the whole word
            // is quoted.
            if (optopt != 0)
                keep(std::string("unknown option '-") + static_cast<char>(optopt) + "'");
            else
                keep(std::string("unknown option '") + argv[optind - 1] + "'");
            break;
        }
    }
    // What is left from optind on are the file names. A lone "-" counts as one of them, so it can
    // stand for OUTPUT. With --section the first name is the profile table, kept in the same
    // report field.
    std::vector<std::string> files(argv + optind, argv + argc);
    if (files.size() != 2)
        keep(files.size() < 2 ? "REPORT and OUTPUT are needed"
                              : "too many file names: \"" + files[2] + "\"");
    else
        o.report = files[0], o.output = files[1];
    // Tested after the loop, so --misfit may come before --section.
    if (o.misfit && !o.section) keep("--misfit goes with --section");
    // Help or version was asked for, so missing file names and other mistakes no longer count.
    if (o.help || o.version) error.clear();
    return result;
}
