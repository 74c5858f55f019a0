// SPDX-License-Identifier: Apache-2.0
// The form file written with --form: the ranges are the whole decades that
// enclose every reading (resistivities one decade wider on each side), and
// rova's own start-up accepts the form with the data file.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "form_file.h"
#include "run.h"
#include "startup.h"
#include "test_files.h"

namespace {

// One CSV with its extra options and the settings its form must hold. The limits are compared
// exactly, so fractions such as 0.1f are written as the nearest float.
struct form_case {
    const char* what;
    std::string csv;
    std::vector<std::string> options;
    int input_type, array_type, nlayer;
    float xmin, xmax, ymin, ymax;
};

// Rounds log10(v) to a whole k and reads "1e<k>" back from text, which gives the float nearest to
// that power of ten, where computing the power could miss it by a last digit. v must be above 0,
// or k is not finite.
bool is_decade(float v)
{
    float k = std::round(std::log10(v));
    return v == std::strtof(("1e" + std::to_string(static_cast<int>(k))).c_str(), nullptr);
}

}  // namespace

TEST(rovaimport_form, ranges_enclose_every_reading_and_rova_accepts_the_form)
{
    const form_case cases[] = {
        {"Schlumberger", "ab2,mn2,rhoa\n1,0.5,122.77\n400,25,16.29\n150,25,78.7\n", {}, 2, 3, 5, 1, 1000, 1, 10000},
        {"readings on powers of ten", "ab2,mn2,rhoa\n10,1,100\n100,10,1000\n", {}, 2, 3, 5, 10, 100, 10, 1e4f},
        {"one reading on a power of ten", "ab2,mn2,rhoa\n10,1,100\n", {"--layers", "10"}, 2, 3, 10, 10, 100, 10,
         1000},
        {"dipole-dipole plotted between its distances", "outer,inner,rhoa\n0.3,0.1,0.05\n0.9,0.1,0.2\n", {}, 2,
         2, 5, 0.1f, 1, 0.001f, 10},
        {"four-pole resistances as apparent resistivities", "c1,c2,p1,p2,R\n0,30,10,20,1\n",
         {"--layers", "4"}, 1, 4, 4, 10, 100, 1, 1000},
        {"Wenner resistances", "a;V;I\n2;5;1\n150;0,05;2\n", {}, 1, 3, 5, 1, 1000, 1, 1000},
        {"pole-pole", "a,rhoa\n0.5,2000\n300,50\n", {"--array", "pole-pole", "--layers", "6"}, 2, 1, 6, 0.1f,
         1000, 1, 1e5f},
        {"two layers", "ab2,mn2,rhoa\n10,1,100\n100,10,1000\n", {"--layers", "2"}, 2, 3, 2, 10, 100, 10, 1e4f},
        {"three layers", "ab2,mn2,rhoa\n10,1,100\n100,10,1000\n", {"--layers", "3"}, 2, 3, 3, 10, 100, 10, 1e4f},
    };
    for (const form_case& c : cases) {
        temp_folder tmp;
        write_file(tmp.file("in.csv"), c.csv);
        std::vector<std::string> args = {tmp.file("in.csv"), tmp.file("s.dat"), "--form", tmp.file("s.crd")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        std::ostringstream out, err;
        ASSERT_EQ(rovaimport_run(args, out, err), 0) << c.what << ": " << err.str();

        text_file f = open_text_file(tmp.file("s.crd"));
        settings s;
        ASSERT_TRUE(form_read(f, s)) << c.what;
        EXPECT_EQ(s.input_type, c.input_type) << c.what;
        EXPECT_EQ(array_digit(s.array_type), c.array_type) << c.what;
        EXPECT_EQ(s.monitor, 2) << c.what;
        EXPECT_EQ(s.rms_method, 1) << c.what;
        EXPECT_EQ(s.nlayer, c.nlayer) << c.what;
        EXPECT_EQ(s.xmin, c.xmin) << c.what;
        EXPECT_EQ(s.xmax, c.xmax) << c.what;
        EXPECT_EQ(s.ymin, c.ymin) << c.what;
        EXPECT_EQ(s.ymax, c.ymax) << c.what;
        for (float v : {s.xmin, s.xmax, s.ymin, s.ymax}) EXPECT_TRUE(is_decade(v)) << c.what << " " << v;

        // rova's start-up reads both files and takes the settings.
        run_store run;
        std::ostringstream rova_out, rova_err;
        step_result start = run_startup({tmp.file("s.dat"), tmp.file("r.crd"), tmp.file("s.crd")}, run,
                                        rova_out, rova_err);
        ASSERT_TRUE(start.go_on) << c.what << ": " << rova_out.str() << rova_err.str();
        ASSERT_GE(run.snd.n, 1);
        for (int i = 1; i <= run.snd.n; ++i) {
            const measurement& m = run.snd.m[static_cast<std::size_t>(i)];
            float x2 = plotting_distance(array_of_digit(c.array_type), m);
            for (float x : {m.spacing, x2}) {
                EXPECT_LE(s.xmin, x) << c.what << ", reading " << i;
                EXPECT_GE(s.xmax, x) << c.what << ", reading " << i;
            }
            EXPECT_LE(s.ymin * 10, m.observed) << c.what << ", reading " << i;
            EXPECT_GE(s.ymax / 10, m.observed) << c.what << ", reading " << i;
        }
    }
}
