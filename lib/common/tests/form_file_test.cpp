// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sstream>

#include "file_error.h"
#include "form_file.h"
#include "test_files.h"

static settings example_settings()
{
    settings s;
    s.input_type = 1;
    s.array_type = array_kind::symmetric;
    s.monitor = 2;
    s.rms_method = 1;
    s.xmin = 1, s.xmax = 1000, s.ymin = 1, s.ymax = 10000;
    s.nlayer = 5;
    return s;
}

TEST(form_file, example_written_byte_for_byte)
{
    std::string expected = read_golden("form_example.crd");
    // The golden file has 19 lines of 70 characters and two-byte line ends after all but the last,
    // 1366 bytes in all. Checking this first tells a golden file with converted line ends from a
    // wrong writer.
    ASSERT_EQ(expected.size(), 19u * 70u + 18u * 2u);
    std::string written = form_text(example_settings());
    EXPECT_EQ(written, expected) << "first difference at " << first_difference(written, expected);
}

TEST(form_file, example_read_back)
{
    text_file f = text_file_from_string("form.crd", read_golden("form_example.crd"));
    settings s;
    ASSERT_TRUE(form_read(f, s));
    settings e = example_settings();
    EXPECT_EQ(s.input_type, e.input_type);
    EXPECT_EQ(s.array_type, e.array_type);
    EXPECT_EQ(s.monitor, e.monitor);
    EXPECT_EQ(s.rms_method, e.rms_method);
    EXPECT_EQ(s.xmin, 1.0f);
    EXPECT_EQ(s.xmax, 1000.0f);
    EXPECT_EQ(s.ymin, 1.0f);
    EXPECT_EQ(s.ymax, 10000.0f);
    EXPECT_EQ(s.nlayer, 5);
}

// Values as they stand in the file and as they read back.
TEST(form_file, fields_round_trip)
{
    settings s = example_settings();
    s.xmin = -5.0f;       // sign inside the 18 columns
    s.xmax = 1234.567f;   // single precision widened: 1234.56701660
    s.ymin = 0.25f;
    // In single precision this is 100000000, which with its point and 8 decimals fills the 18
    // columns exactly.
    s.ymax = 99999999.0f;
    s.nlayer = 10;
    std::string text = form_text(s);
    text_file f = text_file_from_string("form.crd", text);
    // The 37 characters are columns 33-69: two fields of 18 with one blank between them.
    EXPECT_EQ(f.lines[12].substr(32, 37), "       -5.00000000      1234.56701660");
    EXPECT_EQ(f.lines[17].substr(60), "10       *");
    s.nlayer = 4;
    EXPECT_EQ(text_file_from_string("f", form_text(s)).lines[17].substr(60), " 4       *");
    for (const std::string& l : f.lines) EXPECT_EQ(l.size(), 70u) << l;
    settings back;
    ASSERT_TRUE(form_read(f, back));
    EXPECT_EQ(back.xmin, -5.0f);
    EXPECT_EQ(back.xmax, 1234.567f);
    EXPECT_EQ(back.ymin, 0.25f);
    EXPECT_EQ(back.ymax, 99999999.0f);
    EXPECT_EQ(back.nlayer, 10);
}

// A value that does not fit 18 columns is refused, never allowed to widen the line.
TEST(form_file, too_wide_range_refused)
{
    std::ostringstream out;
    // Floats of this size are 64 apart and 999999999 rounds to 1.0e9, so the argument is
    // 999999936: 9 digits, a point and 8 decimals, just 18 columns. 1.0e9 needs 19, and so does
    // -1.0e8 with its sign.
    EXPECT_TRUE(form_range_fits(999999999.0f - 64));
    EXPECT_FALSE(form_range_fits(1.0e9f));
    EXPECT_FALSE(form_range_fits(-1.0e8f));
    EXPECT_FALSE(form_write_range_min(out, 1.0e9f));
    EXPECT_FALSE(form_write_range_max(out, -2.0e8f));
    EXPECT_EQ(out.str(), "");
}

// Hand-edited files: other labels read the same; the fixed columns decide.
TEST(form_file, hand_edited_files)
{
    text_file f = text_file_from_string("form.crd", read_golden("form_example.crd"));
    // Padding and cutting to 60 characters puts the digit in column 61, however long the label is.
    f.lines[3] = (std::string("* input type, edited by hand") + std::string(60, ' ')).substr(0, 60) + "2";
    // The digit now stands in column 60, so column 61 is blank and the monitor reads 0.
    f.lines[5] = (std::string("* monitor moved one column left") + std::string(60, ' ')).substr(0, 59) + "2 ";
    f.lines[12].replace(46, 4, "1000");  // no decimal point: 8 implied decimals
    // The rest of the field is blanked so that only the 1000 in columns 47-50 is read, as 1000 /
    // 10^8 = 0.00001.
    f.lines[12].replace(32, 14, std::string(14, ' '));
    settings s;
    ASSERT_TRUE(form_read(f, s));
    EXPECT_EQ(s.input_type, 2);
    EXPECT_EQ(s.monitor, 0);
    EXPECT_EQ(s.xmin, 0.00001f);
}

TEST(form_file, tag_and_failures)
{
    std::string text = read_golden("form_example.crd");
    std::string lower = text;
    lower.replace(6, 8, "rovaform");
    text_file f = text_file_from_string("form.crd", lower);
    settings s;
    EXPECT_FALSE(form_read(f, s));
    EXPECT_EQ(f.next, 1);  // nothing read after the tag

    std::string cut = text.substr(0, text.find("* Resistivity"));
    text_file g = text_file_from_string("form.crd", cut);
    try {
        form_read(g, s);
        FAIL() << "no error";
    } catch (const file_error& e) {
        EXPECT_STREQ(e.what(), "form.crd ended at line 13 while reading the resistivity range");
    }

    std::string bad = text;
    // The new text is one character longer than the old, which shifts only what follows it;
    // "1000.0x" still lies inside columns 52-69.
    bad.replace(bad.find("1000.00000000"), 13, "     1000.0x  ");
    text_file h = text_file_from_string("form.crd", bad);
    try {
        form_read(h, s);
        FAIL() << "no error";
    } catch (const file_error& e) {
        EXPECT_STREQ(e.what(), "form.crd, line 13: columns 52-69 should hold a number, found \"1000.0x\"");
    }
}
