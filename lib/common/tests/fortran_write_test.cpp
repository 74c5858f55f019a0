// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fortran_write.h"
#include "free_format.h"
#include "number_scan.h"

TEST(fortran_write, fixed_point)
{
    struct row { double v; int w, d; const char* expected; } rows[] = {
        {1000.0f, 12, 3, "    1000.000"},
        {0.0, 12, 3, "       0.000"},
        {0.5, 8, 2, "    0.50"},        // the 0 stays when there is room
        {-0.25, 8, 2, "   -0.25"},
        {0.5, 3, 2, ".50"},             // no room: the 0 goes first
        {-0.5, 4, 2, "-.50"},
        {157.0796f, 9, 2, "   157.08"},
        {1234.567f, 18, 8, "     1234.56701660"},
        {-5.0, 18, 8, "       -5.00000000"},
        {22.36068, 8, 1, "    22.4"},
        {std::nan(""), 8, 1, "********"},
        {std::numeric_limits<double>::infinity(), 6, 2, "******"},
    };
    for (const row& r : rows) EXPECT_EQ(fortran_f(r.v, r.w, r.d), r.expected) << r.v;
}

// An exact decimal tie rounds away from zero; a value just beside a tie (as a
// float widened to double usually is) rounds to its nearer neighbour.
TEST(fortran_write, fixed_point_ties_round_away_from_zero)
{
    struct row { double v; int w, d; const char* expected; } rows[] = {
        {0.125, 8, 2, "    0.13"},
        {100.125, 8, 2, "  100.13"},
        {5.625, 8, 2, "    5.63"},
        {-0.125, 8, 2, "   -0.13"},
        {-5.625, 8, 2, "   -5.63"},
        {0.25, 8, 1, "     0.3"},
        {-0.75, 8, 1, "    -0.8"},
        {1234.9375f, 18, 3, "          1234.938"},
        {0.0625, 8, 3, "   0.063"},
        {1.0 / 1024.0, 18, 8, "        0.00097656"},  // 0.0009765625
        {1.005f, 8, 2, "    1.00"},                  // 1.00499999...: no tie
        {1.015625, 8, 5, " 1.01563"},
        {0.125, 3, 2, ".13"},
        {9.995, 8, 2, "    9.99"},                   // 9.99499999...: no tie
    };
    for (const row& r : rows) EXPECT_EQ(fortran_f(r.v, r.w, r.d), r.expected) << r.v;
}

// A value too wide for fixed point takes the same columns in exponent form,
// with as many digits as fit, and every reader of the suite takes it back:
// the free-format reads and the fixed fields.
TEST(fortran_write, too_wide_for_fixed_point_gives_the_exponent_form)
{
    struct row { double v; int w, d; const char* expected; } rows[] = {
        {1253000.0, 9, 2, "1.253E+06"},
        {125300.0, 8, 2, "1.25E+05"},
        {-125300.0, 8, 2, "-1.3E+05"},
        {1000000.0, 8, 2, "1.00E+06"},
        {99999.996, 8, 2, "1.00E+05"},  // rounding makes the fixed form too wide
        {123456789.0, 12, 3, "1.234568E+08"},
        {3.4e38, 12, 3, "3.400000E+38"},
        {1.0e10, 18, 8, "1.000000000000E+10"},
        {123456.0, 8, 1, "123456.0"},   // fits: the exact fixed-point bytes
        {1234567.0, 8, 1, "1.23E+06"},
        {99999.99, 9, 2, " 99999.99"},
        {1.0e120, 6, 2, "******"},      // not even 1.E+120 fits 6 columns
        {5.0e5, 5, 1, "*****"},
        {-5.0e5, 7, 1, "-5.E+05"},
    };
    for (const row& r : rows) {
        std::string text = fortran_f(r.v, r.w, r.d);
        EXPECT_EQ(text, r.expected) << r.v;
        if (text.find('*') != std::string::npos) continue;
        float free_read = 0, fixed_read = 0;
        ASSERT_TRUE(scan_real(text, 0, free_read)) << text;
        ASSERT_TRUE(scan_real(text, r.d, fixed_read)) << text;
        EXPECT_EQ(free_read, fixed_read) << text;
        EXPECT_NEAR(free_read, r.v, std::fabs(r.v) * 5e-2) << text;
    }
}

TEST(fortran_write, asterisks_are_counted_and_told)
{
    long before = fields_written_as_stars();
    EXPECT_EQ(stars_message(before, "the report"), "");
    fortran_f(1.0e30, 4, 1);
    fortran_f(std::nan(""), 8, 2);
    EXPECT_EQ(fields_written_as_stars() - before, 2);
    EXPECT_EQ(stars_message(before, "the report").rfind("the report holds 2 fields written as asterisks", 0), 0u);
}

TEST(fortran_write, integers)
{
    EXPECT_EQ(fortran_i(5, 2), " 5");
    EXPECT_EQ(fortran_i(10, 2), "10");
    EXPECT_EQ(fortran_i(25, 3), " 25");
    EXPECT_EQ(fortran_i(-3, 2), "-3");
    EXPECT_EQ(fortran_i(100, 2), "**");
}

TEST(fortran_write, exponent_form)
{
    struct row { double v; const char* expected; } rows[] = {
        {2.5, "     .2500E+01"},
        {1.0, "     .1000E+01"},
        {1000.0, "     .1000E+04"},
        {0.015, "     .1500E-01"},
        {-2.5, "    -.2500E+01"},
        {0.99996, "     .1000E+01"},  // rounding carries into the exponent
        {0.0, "     .0000E+00"},
        {1.5e120, "    .1500E+121"},  // three exponent digits beyond 99
        {2.5e-105, "    .2500E-104"},
    };
    for (const row& r : rows) EXPECT_EQ(exponent_form(r.v), r.expected) << r.v;
}

// Free-format numbers read back to exactly the same float.
TEST(fortran_write, free_numbers_read_back_exactly)
{
    for (float v : {6.0f, 2.5f, 0.1f, 1000.0f, 1.0f / 3.0f, -157.0796f, 1e20f, 1.17549435e-38f,
                    3.4028235e38f, 88.0f, 1234.567f}) {
        std::string text = free_number(v);
        float back = 0;
        ASSERT_TRUE(scan_real(text, 0, back)) << text;
        EXPECT_EQ(back, v) << text;
        EXPECT_NE(text.find_first_of(".e"), std::string::npos) << text;
    }
    EXPECT_EQ(free_number(6.0f), "6.0");
    EXPECT_EQ(free_record({free_number(2.5f), free_number(6.0f), free_integer(88)}), " 2.5 6.0 88");
}
