// SPDX-License-Identifier: Apache-2.0
// The sounding data file writer: the exact text for each array and input
// type, and what the suite's own reader takes back from it.
#include <gtest/gtest.h>

#include "file_tags.h"
#include "free_format.h"
#include "sounding_file.h"
#include "sounding_write.h"
#include "text_lines.h"

namespace {

// Reads text as rova does: the tag line, then the sounding.
sounding read_back(const std::string& text, int input_type, int type_digit)
{
    const array_kind array_type = array_of_digit(type_digit);
    text_file f = text_file_from_string("written.dat", text);
    text_line tag;
    EXPECT_TRUE(read_line(f, tag));
    EXPECT_TRUE(has_tag(tag.text, input_tag));
    sounding s;
    EXPECT_TRUE(sounding_read(f, input_type, array_type, s));
    return s;
}

struct layout_case {
    int input_type, array_type;
    std::vector<sounding_row> rows;
    std::string headings_and_rows;  // lines 6 on
};

}  // namespace

TEST(sounding_write, layout_of_every_array_and_input_type)
{
    // The tag line records the unit of the values, which rova's reader passes over.
    const std::string tag = "******ROVAINPT******************************************";
    const std::string head =
        "Line B, station 14                        2\r\n"
        "first note\r\n"
        "\r\n"
        "\r\n";
    const layout_case cases[] = {
        {2, 1, {{1, 250}, {3.5f, 1234.5f}},
         "     Spacing    App.Res.\r\n"
         "         (m)     (ohm-m)\r\n"
         "         1.0       250.0\r\n"
         "         3.5      1234.5\r\n"},
        {1, 2, {{6, 2, 0.125f}, {10, 2, 1e-5f}},
         "       Outer       Inner           R\r\n"
         "         (m)         (m)       (ohm)\r\n"
         "         6.0         2.0       0.125\r\n"
         "        10.0         2.0       1e-05\r\n"},
        {2, 3, {{1.5f, 0.5f, 122.77f}, {400, 25, 16.29f}},
         "        AB/2        MN/2    App.Res.\r\n"
         "         (m)         (m)     (ohm-m)\r\n"
         "         1.5         0.5      122.77\r\n"
         "       400.0        25.0       16.29\r\n"},
        {1, 4, {{-2, 2.2f, -0.3f, 0.4f, 3.39577f}, {-200, 220, -30, 40, 0.04818f}},
         "          C+          C-          P+          P-           R\r\n"
         "         (m)         (m)         (m)         (m)       (ohm)\r\n"
         "        -2.0         2.2        -0.3         0.4     3.39577\r\n"
         "      -200.0       220.0       -30.0        40.0     0.04818\r\n"},
    };
    for (const layout_case& c : cases) {
        sounding_data d;
        d.title = "Line B, station 14";
        d.notes = {"first note"};
        d.input_type = c.input_type;
        d.array_type = array_of_digit(c.array_type);
        d.rows = c.rows;
        std::string text = sounding_text(d);
        const std::string unit = c.input_type == 1 ? "  ! unit=ohm\r\n" : "  ! unit=ohm-m\r\n";
        EXPECT_EQ(text, tag + unit + head + c.headings_and_rows) << "array type " << c.array_type;

        sounding s = read_back(text, c.input_type, c.array_type);
        ASSERT_EQ(s.n, 2);
        for (int i = 1; i <= 2; ++i) {
            const sounding_row& r = c.rows[static_cast<std::size_t>(i - 1)];
            measurement want = sounding_measurement(c.input_type, array_of_digit(c.array_type), r.data());
            const measurement& got = s.m[static_cast<std::size_t>(i)];
            EXPECT_EQ(got.spacing, want.spacing) << c.array_type << " row " << i;
            EXPECT_EQ(got.inner, want.inner) << c.array_type << " row " << i;
            EXPECT_EQ(got.c_plus, want.c_plus) << c.array_type << " row " << i;
            EXPECT_EQ(got.p_minus, want.p_minus) << c.array_type << " row " << i;
            EXPECT_EQ(got.observed, want.observed) << c.array_type << " row " << i;
        }
    }
}

// Every float reads back as itself, however many digits it needs.
TEST(sounding_write, numbers_read_back_bit_for_bit)
{
    sounding_data d;
    d.input_type = 2;
    d.array_type = array_kind::pole_pole;
    const float values[] = {0.1f, 1.0f / 3.0f, 123456.79f, 3.4e38f, 1.17549435e-38f, 7e-45f, 98765.4321f,
                            1e-15f, 1e15f};
    for (float v : values) d.rows.push_back({v, v});
    // The numbers as text, over the whole range of a float, read by the
    // free-format reader the sounding reader uses.
    text_file f = text_file_from_string("written.dat", sounding_text(d));
    for (int l = 1; l <= 7; ++l) require_line(f, "the heading");
    for (float v : values) EXPECT_EQ(read_free(f, 2, "a row"), (std::vector<float>{v, v})) << v;
    // The sounding reader refuses values beyond what the forward model can
    // compute with, and takes every other one back bit for bit.
    sounding_data usable = d;
    usable.rows.clear();
    for (float v : values)
        if (v >= smallest_computable && v <= largest_computable) usable.rows.push_back({v, v});
    ASSERT_EQ(usable.rows.size(), 6u);
    sounding s = read_back(sounding_text(usable), 2, 1);
    ASSERT_EQ(s.n, 6);
    for (int i = 1; i <= s.n; ++i) {
        EXPECT_EQ(s.m[static_cast<std::size_t>(i)].spacing, usable.rows[static_cast<std::size_t>(i - 1)][0]) << i;
        EXPECT_EQ(s.m[static_cast<std::size_t>(i)].observed, usable.rows[static_cast<std::size_t>(i - 1)][0]) << i;
    }
}

// The cuts are told: the title's and each note's, as written.
TEST(sounding_write, cuts_are_told)
{
    sounding_data d;
    d.title = "Station B-14 on the river terrace by the gravel pit road";
    d.notes = {"short", std::string("spread as planned, ") + std::string(70, 'x') + " then more"};
    const std::vector<std::string> cuts = sounding_text_cuts(d);
    ASSERT_EQ(cuts.size(), 2u);
    EXPECT_EQ(cuts[0], "the title is longer than its 39 columns and is cut to \"Station B-14 on the river terrace by...\"");
    EXPECT_EQ(cuts[1].rfind("note 2 is longer than its 78 columns and is cut to \"spread as planned...\"", 0), 0u) << cuts[1];
    d.title = "VES 7";
    d.notes = {"short"};
    EXPECT_TRUE(sounding_text_cuts(d).empty());
}

// No title or note can move the count or add a line.
TEST(sounding_write, titles_and_notes_cannot_move_a_field)
{
    struct title_case {
        std::string title;
        std::string line2;
    };
    const title_case cases[] = {
        {"", std::string(40, ' ') + "  1"},
        {std::string(39, 'x'), std::string(39, 'x') + "   1"},
        // One word too long: cut in characters, with "...".
        {std::string(60, 'y'), std::string(36, 'y') + "...   1"},
        {"two\r\nlines\tand a tab", "two  lines and a tab" + std::string(20, ' ') + "  1"},
        // A UTF-8 character is not cut in two: its two bytes would pass column 36.
        {std::string(35, 'z') + "\xc3\xa9" + "zzz", std::string(35, 'z') + "...    1"},
        // Words: cut after the last whole one that fits, no comma before "...".
        {"VES 7, Schlumberger, line B, 1996-06-03 October", "VES 7, Schlumberger, line B..." + std::string(10, ' ') + "  1"},
    };
    for (const title_case& c : cases) {
        sounding_data d;
        d.title = c.title;
        d.notes = {"a note\nwith a line end", std::string(100, 'n')};
        d.array_type = array_kind::pole_pole;
        d.rows = {{10, 100}};
        std::string text = sounding_text(d);
        text_file f = text_file_from_string("t.dat", text);
        ASSERT_EQ(f.lines.size(), 8u) << c.title;
        EXPECT_EQ(f.lines[1], c.line2);
        EXPECT_EQ(f.lines[2], "a note with a line end");
        EXPECT_EQ(f.lines[3], std::string(75, 'n') + "...");
        EXPECT_EQ(read_back(text, 2, 1).n, 1) << c.title;
    }
}
