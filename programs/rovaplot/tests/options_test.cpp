// SPDX-License-Identifier: Apache-2.0
// The command line: files and options in any order, two-valued ranges,
// and every way a line can be wrong.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plot_options.h"

namespace {

// Feeds command lines written as plain text to read_plot_options and compares the options or the
// error message that come back. Each test is a table of lines with expected results, and
// read_line_of turns a line into the argument array a program would receive. Sizes take a second
// step: resolve_picture_size turns the parsed options into pixels or points, and can refuse a size
// that parsed well.
options_result read_line_of(const std::string& line)
{
    std::vector<std::string> words = {"rovaplot"};
    std::istringstream in(line);
    // Words split at white space only, so no argument here can contain a space; '' stands for an
    // empty argument, which splitting could not produce.
    for (std::string w; in >> w;) words.push_back(w == "''" ? "" : w);
    std::vector<char*> argv;
    // Pointers are taken only once words is complete, since a later push_back could move the
    // strings and leave them dangling.
    for (std::string& w : words) argv.push_back(w.data());
    // The closing null follows the convention for main's argv and is not part of the count passed
    // on.
    argv.push_back(nullptr);
    return read_plot_options(static_cast<int>(words.size()), argv.data());
}

}  // namespace

// Besides plain lines, the rows cover a shortened option name (--siz), a range whose first value
// follows an equals sign while the second is the next word, and a bare -- after which --odd.png is
// a file name.
TEST(plot_options, good_lines)
{
    struct row {
        const char* line;
        const char *report, *output;
        // The numbers as parsed, before any unit is applied; 16 and 12 are what a line without
        // --size gives.
        double width, height;
        double xmin, xmax, ymin, ymax;  // 0: not given
        const char* title;              // nullptr: not given
        const char* ranges;
    } rows[] = {
        {"r.crd out.png", "r.crd", "out.png", 16, 12, 0, 0, 0, 0, nullptr, ""},
        {"--size 1200x900 r.crd out.svg", "r.crd", "out.svg", 1200, 900, 0, 0, 0, 0, nullptr, ""},
        {"r.crd --x-range 0.5 500 out.pdf --y-range 10 1e4", "r.crd", "out.pdf", 16, 12, 0.5, 500, 10, 10000, nullptr, ""},
        {"--x-range=1 1000 r.crd out.png", "r.crd", "out.png", 16, 12, 1, 1000, 0, 0, nullptr, ""},
        {"r.crd out.png --title Line-7 --ranges fit.tsv", "r.crd", "out.png", 16, 12, 0, 0, 0, 0, "Line-7", "fit.tsv"},
        {"--siz 10x20 r.crd out.png", "r.crd", "out.png", 10, 20, 0, 0, 0, 0, nullptr, ""},
        {"r.crd -- --odd.png", "r.crd", "--odd.png", 16, 12, 0, 0, 0, 0, nullptr, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        options_result res = read_line_of(r.line);
        // Fatal, so the first line that fails to parse ends the whole test and the later rows are
        // not tried.
        ASSERT_EQ(res.error, "");
        const plot_options& o = res.options;
        EXPECT_EQ(o.report, r.report);
        EXPECT_EQ(o.output, r.output);
        EXPECT_EQ(o.width, r.width);
        EXPECT_EQ(o.height, r.height);
        // Zero can mean "not given" in the table because a range's MIN must be above 0, so no good
        // line could hold it.
        EXPECT_EQ(o.x.given, r.xmin != 0);
        EXPECT_FLOAT_EQ(static_cast<float>(o.x.min), static_cast<float>(r.xmin));
        EXPECT_FLOAT_EQ(static_cast<float>(o.x.max), static_cast<float>(r.xmax));
        EXPECT_EQ(o.y.given, r.ymin != 0);
        EXPECT_FLOAT_EQ(static_cast<float>(o.y.min), static_cast<float>(r.ymin));
        EXPECT_FLOAT_EQ(static_cast<float>(o.y.max), static_cast<float>(r.ymax));
        EXPECT_EQ(o.has_title, r.title != nullptr);
        // Only rows with a title are compared, as a null pointer must not be read as a string.
        if (r.title) {
            EXPECT_EQ(o.title, r.title);
        }
        EXPECT_EQ(o.ranges_file, r.ranges);
    }
}

TEST(plot_options, bad_lines)
{
    auto size_error = [](const char* text) {
        return std::string("--size needs WIDTHxHEIGHT, whole pixels (PNG) or points (SVG, PDF) from 1 to "
                           "10000 such as 800x600, or a length with its unit such as 16x12cm, 160x120mm, "
                           "6x4.5in or 453x340pt; not \"") + text + "\"";
    };
    struct row {
        const char* line;
        std::string error;
    } rows[] = {
        {"", "REPORT and OUTPUT are needed"},
        {"r.crd", "REPORT and OUTPUT are needed"},
        {"r.crd a.png b.png", "too many file names: \"b.png\""},
        {"--bogus red r.crd a.png", "unknown option '--bogus'"},
        {"-q r.crd a.png", "unknown option '-q'"},
        {"r.crd a.png --size", "the option --size needs a value"},
        {"r.crd a.png --size 800", size_error("800")},
        {"r.crd a.png --size 0x600", size_error("0x600")},
        {"r.crd a.png --size 20000x600", size_error("20000x600")},
        {"r.crd a.png --size -8x6", size_error("-8x6")},
        {"r.crd a.png --x-range 1", "the option --x-range needs two values"},
        {"r.crd a.png --x-range 1 ten", "--x-range needs two numbers, MIN and MAX, not \"1\" and \"ten\""},
        {"r.crd a.png --y-range 100 10", "--y-range 100 10: MIN should be above 0 and below MAX"},
        {"r.crd a.png --y-range 0 10", "--y-range 0 10: MIN should be above 0 and below MAX"},
        {"r.crd a.png --ranges ''", "--ranges needs a file name"},
        {"r.crd a.png --smooth ''", "--smooth needs a file name"},
        {"r.crd a.png --size 8.5x6", size_error("8.5x6")},
        {"r.crd a.png --size 16x12km", size_error("16x12km")},
        {"r.crd a.png --size 16cmx12cm", size_error("16cmx12cm")},
        {"r.crd a.png --size 0x5cm", size_error("0x5cm")},
        {"r.crd a.png --dpi 0", "--dpi needs a number from 30 to 2400, not \"0\""},
        {"r.crd a.png --dpi many", "--dpi needs a number from 30 to 2400, not \"many\""},
        {"r.crd a.png --font-size 2", "--font-size needs a number from 4 to 72, not \"2\""},
        {"r.crd a.png --x-axis spacing", "--x-axis needs ab2 or a, not \"spacing\""},
        {"r.crd a.png --sounding ''", "--sounding needs a file name"},
        {"r.crd a.png --colour-range 1000-1", "--colour-range needs MIN-MAX, two resistivities in ohm-m above 0 with MIN below MAX, such as 1-1000, not \"1000-1\""},
        {"r.crd a.png --colour-range 100", "--colour-range needs MIN-MAX, two resistivities in ohm-m above 0 with MIN below MAX, such as 1-1000, not \"100\""},
        {"r.crd a.png --colour-range 0-10", "--colour-range needs MIN-MAX, two resistivities in ohm-m above 0 with MIN below MAX, such as 1-1000, not \"0-10\""},
        {"r.crd a.png --depth-scale sqrt", "--depth-scale needs log or linear, not \"sqrt\""},
        {"r.crd a.png --depth-max 0", "--depth-max needs a number from 0.001 to 1e+06, not \"0\""},
        // The first mistake is the one told.
        {"--size 1x --bogus r.crd a.png", size_error("1x")},
    };
    for (const row& r : rows) {
        EXPECT_EQ(read_line_of(r.line).error, r.error) << r.line;
    }
}

// The section's scales: a colour range (an exponent's minus is no dash), a
// depth, a depth scale, the values.
TEST(plot_options, section_scales)
{
    options_result r = read_line_of("--section p.tsv s.png --colour-range 1-1000 --depth-max 80 --depth-scale log --values");
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.colour_range.given);
    EXPECT_DOUBLE_EQ(r.options.colour_range.min, 1);
    EXPECT_DOUBLE_EQ(r.options.colour_range.max, 1000);
    EXPECT_DOUBLE_EQ(r.options.depth_max, 80);
    EXPECT_EQ(r.options.depth_scale, plot_options::depth_scale::log);
    EXPECT_TRUE(r.options.values);
    options_result e = read_line_of("--section p.tsv s.png --colour-range 5e-1-2e3 --depth-scale linear");
    ASSERT_EQ(e.error, "");
    EXPECT_DOUBLE_EQ(e.options.colour_range.min, 0.5);
    EXPECT_DOUBLE_EQ(e.options.colour_range.max, 2000);
    EXPECT_EQ(e.options.depth_scale, plot_options::depth_scale::linear);
    EXPECT_EQ(read_line_of("p.tsv s.png").options.depth_scale, plot_options::depth_scale::automatic);
}

// --help and --version are answered whatever else the line holds.
TEST(plot_options, help_and_version_win)
{
    for (const char* line : {"--help", "--bogus x --help", "-h", "r.crd --version", "--version a b c d", "-V --size 0x0"}) {
        options_result r = read_line_of(line);
        EXPECT_EQ(r.error, "") << line;
        EXPECT_TRUE(r.options.help || r.options.version) << line;
    }
}

// Sizes with and without units, on a PNG (pixels at --dpi) and on a PDF or
// SVG (points); text in points becomes pixels at the same resolution.
TEST(plot_options, sizes_and_their_units)
{
    struct row {
        const char* line;
        bool png;
        int width, height;
        // Output units in one point of text: dpi / 72 for a PNG, even when its size was given in
        // pixels, and 1 for a PDF or SVG.
        double units_per_point;
        const char* error;
    } rows[] = {
        {"r.crd a.png --size 800x600", true, 800, 600, 150 / 72.0, ""},
        {"r.crd a.pdf --size 453x340", false, 453, 340, 1, ""},
        {"r.crd a.pdf --size 16x12cm", false, 454, 340, 1, ""},
        {"r.crd a.png --size 16x12cm", true, 945, 709, 150 / 72.0, ""},
        {"r.crd a.png --size 16x12cm --dpi 300", true, 1890, 1417, 300 / 72.0, ""},
        {"r.crd a.svg --size 160x120mm", false, 454, 340, 1, ""},
        {"r.crd a.pdf --size 6x4.5in", false, 432, 324, 1, ""},
        {"r.crd a.png --size 6x4.5in --dpi 100", true, 600, 450, 100 / 72.0, ""},
        {"r.crd a.png --size 453x340pt", true, 944, 708, 150 / 72.0, ""},
        {"r.crd a.png", true, 945, 709, 150 / 72.0, ""},
        {"r.crd a.png --size 100x50in", true, 0, 0, 0,
         "--size gives a picture of 15000 x 7500 pixels; each side must be from 1 to 10000"},
        {"r.crd a.pdf --size 0.01x0.01mm", false, 0, 0, 0,
         "--size gives a picture of 0 x 0 points; each side must be from 1 to 10000"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        options_result res = read_line_of(r.line);
        // Parsing must succeed even for the rows that end in an error, since the limit depends on
        // the output: 100x50in is 15000 pixels wide on a PNG at 150 dpi, but would be 7200 points
        // in a PDF.
        ASSERT_EQ(res.error, "");
        picture_size size;
        EXPECT_EQ(resolve_picture_size(res.options, r.png, size), r.error);
        // A refused size has no result to compare; the zeros in those rows only fill the columns.
        if (*r.error) continue;
        EXPECT_EQ(size.width, r.width);
        EXPECT_EQ(size.height, r.height);
        EXPECT_DOUBLE_EQ(size.units_per_point, r.units_per_point);
    }
    options_result fonts = read_line_of("r.crd a.png --font-size 7.5 --x-axis ab2 --sounding s.crd");
    ASSERT_EQ(fonts.error, "");
    // Exact comparison works because 7.5 has an exact binary form.
    EXPECT_EQ(fonts.options.font_size, 7.5);
    EXPECT_EQ(fonts.options.x_axis, x_axis_choice::ab2);
    EXPECT_EQ(fonts.options.sounding_file, "s.crd");
}
