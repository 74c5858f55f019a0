// SPDX-License-Identifier: Apache-2.0
#include "plot_options.h"

#include <cfloat>
#include <cstdio>
#include <cmath>
#include <string_view>
#include <vector>

#include "option_reader.h"

namespace {

// Reads the command line into plot_options and, as a separate step, turns the requested size into
// whole pixels or points. The small readers return an empty string on success and a message
// otherwise, and they store their values after the checks have passed, so a refused value leaves
// the earlier one in place. read_plot_options keeps the first of these messages.
// resolve_picture_size has to wait until the whole line is read, because --dpi may follow --size
// and the result depends on the picture's format.
constexpr int max_side = 10000;  // pixels or points of one side of the picture

const option_entry option_table[] = {
    {"size", option_takes::value, 's'},
    {"x-range", option_takes::two_values, 'x'},
    {"y-range", option_takes::two_values, 'y'},
    {"title", option_takes::value, 't'},
    {"ranges", option_takes::value, 'r'},
    {"section", option_takes::nothing, 'P'},
    {"misfit", option_takes::nothing, 'M'},
    {"median", option_takes::nothing, 'E'},
    {"dpi", option_takes::value, 'd'},
    {"font-size", option_takes::value, 'f'},
    {"x-axis", option_takes::value, 'a'},
    {"sounding", option_takes::value, 'S'},
    {"smooth", option_takes::value, 'm'},
    {"colour-range", option_takes::value, 'C'},
    {"depth-max", option_takes::value, 'D'},
    {"depth-scale", option_takes::value, 'L'},
    {"values", option_takes::nothing, 'V'},
    {"posterior", option_takes::value, 'p'},
    {"section-of", option_takes::value, 'O'},
    {"ip-range", option_takes::value, 'I'},
};

// A positive decimal number, the whole text (locale-independent).
bool read_positive(std::string_view text, double& out)
{
    double v = 0;
    if (text.starts_with('-') || !parse_number(text, v) || !(v > 0)) return false;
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
    std::size_t x = t.find('x');
    double w = 0, h = 0;
    bool whole = unit == size_unit::plain;
    if (x == std::string_view::npos || !read_side(t.substr(0, x), whole, w) ||
        !read_side(t.substr(x + 1), whole, h) || (whole && (w > max_side || h > max_side)))
        return "--size needs WIDTHxHEIGHT, whole pixels (PNG) or points (SVG, PDF) from 1 to " +
               std::to_string(max_side) + " such as 800x600, or a length with its unit such as "
               "16x12cm, 160x120mm, 6x4.5in or 453x340pt; not \"" + text + "\"";
    o.width = w, o.height = h, o.unit = unit;
    return "";
}

std::string read_number_option(const option_word& w, double lo, double hi, double& out)
{
    double v = 0;
    if (!read_positive(w.value, v) || v < lo || v > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "a number from %g to %g", lo, hi);
        return option_needs(w, range);
    }
    out = v;
    return "";
}

std::string read_range(const option_word& w, axis_range& r)
{
    double a = 0, b = 0;
    if (!parse_number(w.value, a) || !parse_number(w.second, b) || std::fabs(a) > FLT_MAX ||
        std::fabs(b) > FLT_MAX)
        return w.name + " needs two numbers, MIN and MAX, not \"" + w.value + "\" and \"" + w.second + "\"";
    if (!(a > 0 && a < b))
        return w.name + " " + w.value + " " + w.second + ": MIN should be above 0 and below MAX";
    // Single precision, as the report's own values are.
    r.given = true;
    r.min = static_cast<float>(a);
    r.max = static_cast<float>(b);
    return "";
}

// MIN-MAX, two positive numbers with MIN below MAX ("1-1000", "0.5-2e3").
std::string read_colour_range(const option_word& w, axis_range& r)
{
    const std::string& t = w.value;
    // The dash between the two: not one of an exponent ("2e-3").
    std::size_t dash = std::string::npos;
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i] == '-' && t[i - 1] != 'e' && t[i - 1] != 'E') dash = i;
    double a = 0, b = 0;
    if (dash == std::string::npos || !read_positive(std::string_view(t).substr(0, dash), a) ||
        !read_positive(std::string_view(t).substr(dash + 1), b) || !(a < b) || b > FLT_MAX)
        return option_needs(w, "MIN-MAX, two resistivities in ohm-m above 0 with MIN below MAX, such as 1-1000");
    r = {true, a, b};
    return "";
}

// MIN-MAX of chargeabilities: two numbers from 0 with MIN below MAX ("0-100").
std::string read_ip_range(const option_word& w, axis_range& r)
{
    const std::string& t = w.value;
    const std::size_t dash = t.find('-', 1);
    double a = 0, b = 0;
    const std::string_view low = std::string_view(t).substr(0, dash == std::string::npos ? 0 : dash);
    if (dash == std::string::npos || t.find('-', dash + 1) != std::string::npos || low.starts_with('-') ||
        !parse_number(low, a) || !(a >= 0) || !read_positive(std::string_view(t).substr(dash + 1), b) || !(a < b) ||
        b > FLT_MAX)
        return option_needs(w, "MIN-MAX, two chargeabilities in the profile's unit from 0 with MIN below MAX, "
                               "such as 0-100");
    r = {true, a, b};
    return "";
}

// Takes one option's word into o; "" or why it cannot be.
std::string take_option(const option_word& w, plot_options& o)
{
    switch (w.code) {
    case 's': return read_size(w.value, o);
    case 'x': return read_range(w, o.x);
    case 'y': return read_range(w, o.y);
    case 't':
        o.has_title = true;
        o.title = w.value;
        return "";
    case 'd': return read_number_option(w, 30, 2400, o.dpi);
    case 'f': o.font_size_given = true; return read_number_option(w, 4, 72, o.font_size);
    case 'a':
        if (w.value == "ab2") o.x_axis = x_axis_choice::ab2;
        else if (w.value == "a") o.x_axis = x_axis_choice::a;
        else return option_needs(w, "ab2 or a");
        return "";
    case 'S':
        o.sounding_file = w.value;
        return o.sounding_file.empty() ? w.name + " needs a file name" : "";
    case 'P': o.section = true; return "";
    case 'M': o.misfit = true; return "";
    case 'C': return read_colour_range(w, o.colour_range);
    case 'D': return read_number_option(w, 1e-3, 1e6, o.depth_max);
    case 'L':
        if (w.value == "log") o.depth_scale = plot_options::depth_scale::log;
        else if (w.value == "linear") o.depth_scale = plot_options::depth_scale::linear;
        else return option_needs(w, "log or linear");
        return "";
    case 'V': o.values = true; return "";
    case 'E': o.median = true; return "";
    case 'O':
        o.section_of_given = true;
        if (w.value == "resistivity") o.section_of = plot_options::section_of::resistivity;
        else if (w.value == "chargeability") o.section_of = plot_options::section_of::chargeability;
        else if (w.value == "both") o.section_of = plot_options::section_of::both;
        else return option_needs(w, "resistivity, chargeability or both");
        return "";
    case 'I': return read_ip_range(w, o.ip_range);
    case 'r':
        o.ranges_file = w.value;
        return o.ranges_file.empty() ? w.name + " needs a file name" : "";
    case 'm':
        o.smooth_file = w.value;
        return o.smooth_file.empty() ? w.name + " needs a file name" : "";
    case 'p':
        o.posterior_file = w.value;
        return o.posterior_file.empty() ? w.name + " needs a file name" : "";
    }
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
           "                [--smooth SMOOTH_TABLE]\n"
           "       rovaplot --section PROFILE_TABLE OUTPUT [--size WxH[UNIT]] [--dpi N]\n"
           "                [--font-size PT] [--title TEXT] [--misfit] [--values]\n"
           "                [--colour-range MIN-MAX] [--depth-max M] [--depth-scale log|linear]\n"
           "                [--median] [--section-of resistivity|chargeability|both]\n"
           "                [--ip-range MIN-MAX]\n";
}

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
           "  --font-size PT       body text in points (default 9, down to 7 in a figure\n"
           "                       smaller than 16 x 12 cm); the title is larger, the\n"
           "                       legend and the layer table a little smaller (not\n"
           "                       under 6 pt)\n"
           "  --x-range MIN MAX    distance and depth axis in m (default: the readings\n"
           "                       and the model with a small margin)\n"
           "  --y-range MIN MAX    resistivity axis in ohm-m (default likewise)\n"
           "  --x-axis ab2|a       a Wenner sounding against AB/2 or against the spacing a\n"
           "                       (default a when every reading has MN/2 = AB/2 / 3)\n"
           "  --title TEXT         the figure's title (default: the sounding's title with\n"
           "                       --sounding, else the report's file name)\n"
           "  --sounding FILE      the sounding data file the report was made from: its\n"
           "                       title (station) and note lines go into the caption\n"
           "  --ranges FILE        equivalence ranges of the layers, the table that\n"
           "                       rovafit --table writes, shaded around the model\n"
           "  --smooth SMOOTH_TABLE the smooth model rovafit --smooth-table writes, dashed\n"
           "                       beside the layer model, with its own curve; the veil\n"
           "                       below its depth of investigation (where its index\n"
           "                       passes 0.1) instead of the fixed fraction of the spread\n"
           "  --posterior FILE     the earths rovafit --posterior kept (its --samples file):\n"
           "                       their density of resistivity against depth in grey in\n"
           "                       the staircase's place, the 5-95 % band, the interface\n"
           "                       probability on the depth axis, the layer counts in an\n"
           "                       inset and the band of their calculated values\n"
           "  --section            draw the profile table of rovaprofile (with the reports\n"
           "                       it names) as a geoelectric section: the stations' layer\n"
           "                       models side by side, coloured by resistivity, below\n"
           "                       them the pseudo-section of the observed values\n"
           "  --misfit             with --section: a third panel, each reading's misfit\n"
           "  --colour-range MIN-MAX  with --section: the colour scale in ohm-m (default\n"
           "                       the profile's own), so that sections of a season share one\n"
           "  --depth-max M        with --section: the section down to M m (default: the\n"
           "                       deepest interface and depth of investigation, and more)\n"
           "  --depth-scale log|linear  with --section: the depth axis (default log when the\n"
           "                       structure lies in the top quarter of the section, the\n"
           "                       depth below each station then, not elevations)\n"
           "  --values             with --section: each block's resistivity written in it\n"
           "                       where it fits\n"
           "  --median             with --section: each station's posterior of rovaprofile\n"
           "                       --posterior (STATION.posterior.tsv beside its report):\n"
           "                       the median resistivity of each depth, veiled white by\n"
           "                       the width of its 5-95 % band (clear: none, 85 %: two\n"
           "                       decades or more), interfaces darker where more likely\n"
           "  --section-of resistivity|chargeability|both  with --section: the section of\n"
           "                       the resistivities (default), of the chargeabilities that\n"
           "                       rovaprofile --ip fitted (each block's range as strips at\n"
           "                       its sides, over the pseudo-section of the observed\n"
           "                       apparent chargeabilities), or both, the chargeabilities'\n"
           "                       under the resistivities'\n"
           "  --ip-range MIN-MAX   with --section-of chargeability or both: the\n"
           "                       chargeability scale in the profile's unit, linear\n"
           "                       (default 0 to the profile's largest); --colour-range is\n"
           "                       the resistivities' alone\n"
           "  -h, --help           show this help and exit\n"
           "  -V, --version        show the version and exit\n"
           "  --                   end of the options: a file name after it may start with '-'\n"
           "\n"
           "OUTPUT - writes the figure as SVG on standard output.\n"
           "\n"
           "More in the manual pages: man rovaplot, man rova-files\n";
}

options_result read_plot_options(int argc, char** argv)
{
    options_result result;
    plot_options& o = result.options;
    const option_line line =
        read_option_line(std::vector<std::string>(argv + 1, argv + argc), option_table);
    o.help = line.request == standard_request::help;
    o.version = line.request == standard_request::version;
    if (o.help || o.version) return result;
    // The first mistake of the line is the one told.
    std::string& error = result.error;
    error = take_options(line, [&o](const option_word& w) { return take_option(w, o); });
    if (!error.empty()) return result;
    const std::vector<std::string>& files = line.operands;
    if (files.size() != 2)
        error = files.size() < 2 ? "REPORT and OUTPUT are needed"
                                 : "too many file names: \"" + files[2] + "\"";
    else
        o.report = files[0], o.output = files[1];
    if (error.empty() && o.misfit && !o.section) error = "--misfit goes with --section";
    if (error.empty() && o.median && !o.section) error = "--median goes with --section";
    if (error.empty() && !o.posterior_file.empty() && o.section)
        error = "--posterior draws one report; with --section give --median";
    if (error.empty() && o.section_of_given && !o.section) error = "--section-of goes with --section";
    if (error.empty() && o.ip_range.given && o.section_of == plot_options::section_of::resistivity)
        error = "--ip-range goes with --section-of chargeability or both";
    if (error.empty() && o.misfit && o.section_of == plot_options::section_of::chargeability)
        error = "--misfit is a panel of the resistivity section; with --section-of chargeability it has none";
    return result;
}
