// The command line: files and options in any order, two-valued ranges,
// and every way a line can be wrong.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "plot_options.h"

namespace {

options_result read_line_of(const std::string& line)
{
    std::vector<std::string> words = {"rovaplot"};
    std::istringstream in(line);
    for (std::string w; in >> w;) words.push_back(w == "''" ? "" : w);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return read_plot_options(static_cast<int>(words.size()), argv.data());
}

}  // namespace

TEST(plot_options, good_lines)
{
    struct row {
        const char* line;
        const char *report, *output;
        int width, height;
        double xmin, xmax, ymin, ymax;  // 0: not given
        const char* title;              // nullptr: not given
        const char* ranges;
    } rows[] = {
        {"r.crd out.png", "r.crd", "out.png", 800, 600, 0, 0, 0, 0, nullptr, ""},
        {"--size 1200x900 r.crd out.svg", "r.crd", "out.svg", 1200, 900, 0, 0, 0, 0, nullptr, ""},
        {"r.crd --x-range 0.5 500 out.pdf --y-range 10 1e4", "r.crd", "out.pdf", 800, 600, 0.5, 500, 10, 10000, nullptr, ""},
        {"--x-range=1 1000 r.crd out.png", "r.crd", "out.png", 800, 600, 1, 1000, 0, 0, nullptr, ""},
        {"r.crd out.png --title Line-7 --ranges fit.tsv", "r.crd", "out.png", 800, 600, 0, 0, 0, 0, "Line-7", "fit.tsv"},
        {"--siz 10x20 r.crd out.png", "r.crd", "out.png", 10, 20, 0, 0, 0, 0, nullptr, ""},
        {"r.crd -- --odd.png", "r.crd", "--odd.png", 800, 600, 0, 0, 0, 0, nullptr, ""},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.line);
        options_result res = read_line_of(r.line);
        ASSERT_EQ(res.error, "");
        const plot_options& o = res.options;
        EXPECT_EQ(o.report, r.report);
        EXPECT_EQ(o.output, r.output);
        EXPECT_EQ(o.width, r.width);
        EXPECT_EQ(o.height, r.height);
        EXPECT_EQ(o.x.given, r.xmin != 0);
        EXPECT_FLOAT_EQ(static_cast<float>(o.x.min), static_cast<float>(r.xmin));
        EXPECT_FLOAT_EQ(static_cast<float>(o.x.max), static_cast<float>(r.xmax));
        EXPECT_EQ(o.y.given, r.ymin != 0);
        EXPECT_FLOAT_EQ(static_cast<float>(o.y.min), static_cast<float>(r.ymin));
        EXPECT_FLOAT_EQ(static_cast<float>(o.y.max), static_cast<float>(r.ymax));
        EXPECT_EQ(o.has_title, r.title != nullptr);
        if (r.title) {
            EXPECT_EQ(o.title, r.title);
        }
        EXPECT_EQ(o.ranges_file, r.ranges);
    }
}

TEST(plot_options, bad_lines)
{
    struct row {
        const char *line, *error;
    } rows[] = {
        {"", "REPORT and OUTPUT are needed"},
        {"r.crd", "REPORT and OUTPUT are needed"},
        {"r.crd a.png b.png", "too many file names: \"b.png\""},
        {"--colour red r.crd a.png", "unknown option '--colour'"},
        {"-q r.crd a.png", "unknown option '-q'"},
        {"r.crd a.png --size", "--size takes a value"},
        {"r.crd a.png --size 800", "--size takes WIDTHxHEIGHT, two whole numbers from 1 to 10000 (such as 800x600), not \"800\""},
        {"r.crd a.png --size 0x600", "--size takes WIDTHxHEIGHT, two whole numbers from 1 to 10000 (such as 800x600), not \"0x600\""},
        {"r.crd a.png --size 20000x600", "--size takes WIDTHxHEIGHT, two whole numbers from 1 to 10000 (such as 800x600), not \"20000x600\""},
        {"r.crd a.png --size -8x6", "--size takes WIDTHxHEIGHT, two whole numbers from 1 to 10000 (such as 800x600), not \"-8x6\""},
        {"r.crd a.png --x-range 1", "--x-range takes two numbers, MIN and MAX"},
        {"r.crd a.png --x-range 1 ten", "--x-range takes two numbers, MIN and MAX, not \"1\" and \"ten\""},
        {"r.crd a.png --y-range 100 10", "--y-range 100 10: MIN should be above 0 and below MAX"},
        {"r.crd a.png --y-range 0 10", "--y-range 0 10: MIN should be above 0 and below MAX"},
        {"r.crd a.png --ranges ''", "--ranges takes a file name"},
        // The first mistake is the one told.
        {"--size 1x --colour r.crd a.png", "--size takes WIDTHxHEIGHT, two whole numbers from 1 to 10000 (such as 800x600), not \"1x\""},
    };
    for (const row& r : rows) {
        EXPECT_EQ(read_line_of(r.line).error, r.error) << r.line;
    }
}

// --help and --version are answered whatever else the line holds.
TEST(plot_options, help_and_version_win)
{
    for (const char* line : {"--help", "--colour x --help", "-h", "r.crd --version", "--version a b c d", "-V --size 0x0"}) {
        options_result r = read_line_of(line);
        EXPECT_EQ(r.error, "") << line;
        EXPECT_TRUE(r.options.help || r.options.version) << line;
    }
}
