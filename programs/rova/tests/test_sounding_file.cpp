// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "file_error.h"
#include <cmath>

#include "report_write.h"
#include "run_test_util.h"
#include "sounding_file.h"
#include "report_values.h"
#include "text_lines.h"

// Reads a data file of the given rows after its tag line.
static bool read_rows(int input_type, int type_digit, int n, const std::string& rows, sounding& s)
{
    const array_kind array_type = array_of_digit(type_digit);
    text_file f = text_file_from_string("data.crd", data_text(n, rows));
    text_line tag;
    read_line(f, tag);  // the tag, read by the start-up
    return sounding_read(f, input_type, array_type, s);
}

static std::string read_error(int input_type, int type_digit, int n, const std::string& rows)
{
    const array_kind array_type = array_of_digit(type_digit);
    sounding s;
    try {
        read_rows(input_type, array_digit(array_type), n, rows, s);
    } catch (const file_error& e) {
        return e.what();
    }
    return "(no error)";
}

// Resistances become apparent resistivities with the array's geometric sum,
// in single precision in the order of the formulas.
TEST(sounding_file, conversion_of_each_array_type)
{
    struct row {
        int input_type, array_type;
        const char* line;
        float observed, spacing, plot_distance;
    };
    const row rows[] = {
        // pole-pole: 2.5 * 10 * 2pi
        {1, 1, "10 2.5", 157.0796f, 10, 0},
        // dipole-dipole b = 10, a = 5: G = |(100 - 100 - 25) / 1500| = 1/60
        {1, 2, "10 5 1", 376.99104f, 10, 7.5f},
        // Schlumberger AB/2 = 10, MN/2 = 1: G = 4/99
        {1, 3, "10 1 1", 155.5088f, 10, 0},
        // four-pole 0 30 10 20: G = 1/10 - 1/20 - 1/20 + 1/10 = 0.1; centre 15
        {1, 4, "0 30 10 20 1", 62.83184f, 15, 0},
        // Ohm-m: taken as they are; plotting distance and four-pole spacing still set
        {2, 1, "10 2.5", 2.5f, 10, 0},
        {2, 2, "10 5 80", 80, 10, 7.5f},
        {2, 3, "10 1 155.5", 155.5f, 10, 0},
        {2, 4, "-20 20 -5 5 42", 42, 20, 0},
    };
    for (const row& r : rows) {
        sounding s;
        ASSERT_TRUE(read_rows(r.input_type, r.array_type, 1, std::string(r.line) + "\r\n", s));
        const measurement& m = s.m[1];
        SCOPED_TRACE(std::string("input ") + std::to_string(r.input_type) + ", array " +
                     std::to_string(r.array_type) + ": " + r.line);
        EXPECT_NEAR(m.observed, r.observed, r.observed * 1e-6f);
        EXPECT_EQ(m.spacing, r.spacing);
        EXPECT_EQ(m.plot_distance, r.plot_distance);
    }
    // The pole-pole figure is exactly the single-precision product.
    sounding s;
    read_rows(1, 1, 1, "10 2.5\r\n", s);
    EXPECT_EQ(s.m[1].observed, 2.5f * 10.0f * two_pi);
}

TEST(sounding_file, measurements_in_free_format)
{
    sounding s;
    // Two lines for one measurement; a third number on a pole-pole line is
    // ignored; commas, exponents and LF line ends are taken.
    ASSERT_TRUE(read_rows(2, 1, 3, "10.0\r\n155.5\r\n20 1.5E2 999\n30,7e1\r\n", s));
    EXPECT_EQ(s.n, 3);
    EXPECT_EQ(s.m[1].spacing, 10.0f);
    EXPECT_EQ(s.m[1].observed, 155.5f);
    EXPECT_EQ(s.m[2].spacing, 20.0f);
    EXPECT_EQ(s.m[2].observed, 150.0f);
    EXPECT_EQ(s.m[3].spacing, 30.0f);
    EXPECT_EQ(s.m[3].observed, 70.0f);
}

TEST(sounding_file, count_columns_41_to_43)
{
    std::string rows;
    for (int i = 1; i <= 25; ++i) rows += std::to_string(i) + " 100\r\n";
    std::string text = data_text(25, rows);
    ASSERT_EQ(text.substr(text.find("\r\n") + 2 + 40, 3), " 25");
    text_file f = text_file_from_string("data.crd", text);
    text_line tag;
    read_line(f, tag);
    sounding s;
    ASSERT_TRUE(sounding_read(f, 2, array_kind::pole_pole, s));
    EXPECT_EQ(s.n, 25);
    EXPECT_EQ(s.m[25].spacing, 25.0f);

    // A count written from column 44 on is not seen: the sounding is empty.
    std::string shifted = text;
    shifted.insert(text.find("\r\n") + 2 + 40, "   ");
    f = text_file_from_string("data.crd", shifted);
    read_line(f, tag);
    EXPECT_THROW(sounding_read(f, 2, array_kind::pole_pole, s), file_error);
}

TEST(sounding_file, count_outside_1_to_250_refused_on_line_2)
{
    EXPECT_EQ(read_error(2, 1, 0, ""),
              "data.crd, line 2: the number of measurements is 0, a sounding needs at least 1");
    EXPECT_EQ(read_error(2, 1, 251, "1 1\r\n"),
              "data.crd, line 2: the number of measurements is 251, at most 250 can be read");
    EXPECT_EQ(read_error(2, 1, -1, ""),
              "data.crd, line 2: the number of measurements is -1, a sounding needs at least 1");
}

// The type test comes after lines 2 to 7 and before the first measurement,
// before the count is checked.
TEST(sounding_file, input_and_array_type_tested_before_the_measurements)
{
    const int pairs[][2] = {{3, 1}, {0, 3}, {1, 5}, {2, 0}, {1, -1}};
    for (const auto& p : pairs) {
        text_file f = text_file_from_string("data.crd", data_text(999, "1 100\r\n"));
        text_line tag;
        read_line(f, tag);
        sounding s;
        EXPECT_FALSE(sounding_read(f, p[0], array_of_digit(p[1]), s)) << p[0] << " " << p[1];
        EXPECT_EQ(f.next, 7);
        EXPECT_EQ(s.n, 0);
    }
}

// Each unusable measurement is refused with its number and the line where
// its read ended.
TEST(sounding_file, unusable_measurements_refused)
{
    struct row {
        int input_type, array_type;
        const char* second;
        const char* message;
    };
    const row rows[] = {
        {2, 1, "0 100", "the distance 0.0 should be above 0"},
        {2, 1, "-3 100", "the distance -3.0 should be above 0"},
        {1, 1, "10 -2", "the observed apparent resistivity -125.66368 ohm-m should be above 0"},
        {2, 1, "10 0", "the observed apparent resistivity 0.0 ohm-m should be above 0"},
        {2, 2, "5 5 100", "the outer and inner pole distances 5.0 and 5.0 should both be above 0 and differ"},
        {2, 2, "5 0 100", "the outer and inner pole distances 5.0 and 0.0 should both be above 0 and differ"},
        {1, 2, "5 5 1", "the outer and inner pole distances 5.0 and 5.0 should both be above 0 and differ"},
        {2, 3, "1 2 100", "AB/2 1.0 and MN/2 2.0 should satisfy AB/2 > MN/2 > 0"},
        {1, 3, "2 2 1", "AB/2 2.0 and MN/2 2.0 should satisfy AB/2 > MN/2 > 0"},
        {2, 3, "2 0 100", "AB/2 2.0 and MN/2 0.0 should satisfy AB/2 > MN/2 > 0"},
        {2, 4, "0 30 0 20 100", "a current pole stands on a potential pole"},
        {1, 4, "0 30 10 30 1", "a current pole stands on a potential pole"},
        {2, 4, "10 10 0 20 100", "the positions give a geometric factor of 0"},
        // C+ and C- swapped: G = 1/20 - 1/10 - 1/10 + 1/20, about -0.1
        {1, 4, "30 0 10 20 1", "the observed apparent resistivity -62.831837 ohm-m should be above 0"},
    };
    for (const row& r : rows) {
        const array_kind kind = array_of_digit(r.array_type);
        std::string first = kind == array_kind::four_pole ? "0 30 10 20 1" : kind == array_kind::pole_pole ? "1 1" : "3 1 1";
        std::string rows_text = first + "\r\n" + r.second + "\r\n";
        EXPECT_EQ(read_error(r.input_type, r.array_type, 2, rows_text),
                  std::string("data.crd, line 9: measurement 2 of 2: ") + r.message)
            << r.second;
    }
}

// Values that single-precision arithmetic cannot carry through the forward
// model and the misfit are refused when the sounding is read, naming the
// reading, instead of poisoning the misfit of the whole sounding.
TEST(sounding_file, values_beyond_single_precision_refused)
{
    struct row {
        int input_type, array_type;
        const char* second;
        const char* message;
    };
    const row rows[] = {
        {2, 3, "1e20 1 100", "AB/2 1e+20 is outside 1e-15 to 1e+15"},
        {2, 3, "10 1e-40 100", "MN/2 1e-40 is outside 1e-15 to 1e+15"},
        {2, 1, "1e16 100", "the distance 1e+16 is outside 1e-15 to 1e+15"},
        {2, 2, "1e-16 1e-17 100", "the outer pole distance 1e-16 is outside 1e-15 to 1e+15"},
        {1, 3, "10 1 1e-44", "the observed apparent resistivity 1.526e-42 ohm-m is outside 1e-15 to 1e+15"},
        {1, 3, "10 1 3e38", "the observed apparent resistivity infinity ohm-m is outside 1e-15 to 1e+15"},
        {2, 1, "10 1e16", "the observed apparent resistivity 1e+16 ohm-m is outside 1e-15 to 1e+15"},
        {2, 4, "-1.5e38 30 10 20 100", "the C+ position -1.5e+38 is outside -1e+15 to 1e+15"},
        {2, 4, "0 30 10 10.000000000000001 100", "the positions give a geometric factor of 0"},
        // The product of the distances in the dipole-dipole factor overflows.
        {2, 2, "3e12 6.3e13 15", "the outer and inner pole distances 3e+12 and 6.3e+13 give a geometric factor "
                                 "single precision cannot hold"},
        {2, 4, "0 1e-16 2e-16 3e-16 100", "the distance 2e-16 from C+ to P+ is outside 1e-15 to 1e+15"},
        // MN/2 lost beside AB/2: both distances of the formula are one number.
        {2, 3, "1e9 1e-9 100", "MN/2 1e-09 is too small beside AB/2 1e+09 for single precision"},
    };
    for (const row& r : rows) {
        const array_kind kind = array_of_digit(r.array_type);
        std::string first = kind == array_kind::four_pole ? "0 30 10 20 1" : kind == array_kind::pole_pole ? "1 1" : "3 1 1";
        std::string rows_text = first + "\r\n" + r.second + "\r\n";
        std::string error = read_error(r.input_type, r.array_type, 2, rows_text);
        EXPECT_EQ(error.rfind("data.crd, line 9: measurement 2 of 2: ", 0), 0u) << error;
        EXPECT_NE(error.find(r.message), std::string::npos) << r.second << ": " << error;
    }
}

// The extremes that are accepted keep every calculated value and the misfit
// finite, for every array type and both misfit scales.
TEST(sounding_file, accepted_extremes_give_finite_results)
{
    const char* const rows[] = {
        "1e15 1e-15\r\n1e-15 1e15\r\n",
        "1e15 1e-15 1e-15\r\n1e-15 2e-15 1e15\r\n",
        "1e15 1e14 1e-15\r\n3e-15 1e-15 1e15\r\n",
        "-5e14 5e14 -1e14 1e14 1e-15\r\n0 1e-15 2e-15 3e-15 1e15\r\n",
    };
    for (const array_kind type : every_array) {
        sounding s;
        ASSERT_TRUE(read_rows(2, array_digit(type), 2, rows[array_digit(type) - 1], s)) << array_digit(type);
        layer_model model;
        model.nl = 3;
        model.d[1] = 10, model.d[2] = 30;
        model.r[1] = 100, model.r[2] = 10, model.r[3] = 1000;
        for (int method : {1, 2}) {
            settings set = test_settings(2, array_digit(type), 3);
            set.rms_method = method;
            float rms = 0;
            report_values(set, model, s, rms);
            EXPECT_TRUE(std::isfinite(rms)) << "type " << array_digit(type) << " method " << method;
            for (int i = 1; i <= 2; ++i)
                EXPECT_TRUE(std::isfinite(s.m[i].calculated) && s.m[i].calculated > 0)
                    << "type " << array_digit(type) << " reading " << i << ": " << s.m[i].calculated;
        }
    }
}

TEST(sounding_file, truncated_or_malformed_files)
{
    EXPECT_EQ(read_error(2, 3, 3, "3 1 100\r\n4 1 120\r\n"),
              "data.crd ended at line 9 while reading measurement 3 of 3");
    EXPECT_EQ(read_error(2, 3, 2, "3 1 100\r\n4 1x 120\r\n"),
              "data.crd, line 9: expected a number for measurement 2 of 2, found \"1x\"");
    text_file f = text_file_from_string("data.crd", "      ROVAINPT\r\n    25\r\nonly three lines");
    text_line tag;
    read_line(f, tag);
    sounding s;
    try {
        sounding_read(f, 2, array_kind::pole_pole, s);
        FAIL();
    } catch (const file_error& e) {
        EXPECT_EQ(std::string(e.what()), "data.crd ended at line 3 while reading the heading lines 3 to 7");
    }
}
