// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <sstream>

#include "fixed_field.h"
#include "free_format.h"
#include "plot_description.h"
#include "test_util.h"

// Checks the plot-description file piece by piece, without touching the disk. The record builders
// are compared by column, as the format is one of fixed positions. The layout dialogue runs on a
// console made of string streams, which gives each test its own answers, questions and error
// lines. The axis blocks are written to a string, split into lines and read back as numbers, so
// their positions are compared by value and not by spelling.
TEST(plot_description, range_record_columns)
{
    struct row { float min, max; const char* columns_2_15; const char* columns_17_30; } rows[] = {
        {1.0f, 1000.0f, "     .1000E+01", "     .1000E+04"},
        {2.5f, 250000.0f, "     .2500E+01", "     .2500E+06"},
        {0.015f, 0.99996f, "     .1500E-01", "     .1000E+01"},  // rounding carries
    };
    for (const row& r : rows) {
        std::string record = range_record(r.min, r.max);
        // 51 columns and the CR LF.
        ASSERT_EQ(record.size(), 53u) << record;
        EXPECT_EQ(field_columns(record, 1, 1), " ");
        EXPECT_EQ(field_columns(record, 2, 15), r.columns_2_15) << record;
        EXPECT_EQ(field_columns(record, 16, 16), " ");
        EXPECT_EQ(field_columns(record, 17, 30), r.columns_17_30) << record;
        // Index 30 is column 31, so this covers the 21 characters of the fixed tail and the line
        // end.
        EXPECT_EQ(record.substr(30), " 9.9000000e+028 2 7  \r\n");
    }
}

TEST(plot_description, fixed_records_are_90_columns)
{
    // Two characters and 88 blanks make the 90 columns, with CR LF outside the count.
    EXPECT_EQ(fixed_record("X2"), "X2" + std::string(88, ' ') + "\r\n");
    std::ostringstream out;
    write_curve_blocks(out);
    std::vector<std::string> lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 23u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 90u) << line;
}

// The layout answers: empty lines take the defaults, a short origin answer
// goes on over the next line, a wrong entry is asked again.
TEST(plot_description, layout_answers)
{
    // In the fourth row the origin's x is 1, the empty line is passed over because the answer has
    // begun, and 2 becomes y; of "8 9" only the 8 is used. In the fifth, the 1 of the refused "1
    // y" is dropped, so the empty line after it gives both defaults.
    struct row { const char* answers; plot_layout expected; int error_lines; } rows[] = {
        {"\n\n\n", {2.5f, 2.5f, 6.0f, 5.0f}, 0},
        {"1 2\n7\n4.5\n", {1.0f, 2.0f, 7.0f, 4.5f}, 0},
        {"1,2.25\r\n\n3e0\n", {1.0f, 2.25f, 6.0f, 3.0f}, 0},
        {"1\n\n2\n8 9\n\n", {1.0f, 2.0f, 8.0f, 5.0f}, 0},
        {"x\n1 y\n\n0.5\n7\n", {2.5f, 2.5f, 0.5f, 7.0f}, 2},
        // A length whose sum with the origin single precision cannot hold
        // (the top and right axes stand there) is asked again.
        {"3e38 -3e38\n3e38\n1\n-3e38\n2\n", {3e38f, -3e38f, 1.0f, 2.0f}, 2},
        {"1e39\n1 2\n\n\n", {1.0f, 2.0f, 6.0f, 5.0f}, 1},
    };
    for (const row& r : rows) {
        std::istringstream in(r.answers);
        std::ostringstream out, err;
        console c{in, out, err};
        plot_layout got = ask_plot_layout(c);
        EXPECT_EQ(got.origin_x, r.expected.origin_x) << r.answers;
        EXPECT_EQ(got.origin_y, r.expected.origin_y) << r.answers;
        EXPECT_EQ(got.x_length, r.expected.x_length) << r.answers;
        EXPECT_EQ(got.y_length, r.expected.y_length) << r.answers;
        // Each refused entry puts one line on the error stream, so the count shows how often a
        // question was repeated.
        EXPECT_EQ(static_cast<int>(lines_of(err.str()).size()), r.error_lines) << err.str();
    }
}

TEST(plot_description, question_texts)
{
    std::istringstream in("\n\n\n");
    std::ostringstream out, err;
    console c{in, out, err};
    ask_plot_layout(c);
    // The questions end without a line break, and the answers are not echoed, so the three run
    // together here.
    EXPECT_EQ(out.str(),
              "Input Your Physical Origin Point :\n<default X = 2.5, Y = 2.5 > :"
              "Input Your Physical X-axis Length :\n<default X-Length = 6.0 > :"
              "Input Your Physical Y-axis Length :\n<default Y-Length = 5.0 > :");
}

TEST(plot_description, end_of_input_at_a_layout_question)
{
    // The input ends in turn at the origin, at the x length, at the y length, and halfway through
    // the origin, after x but before y.
    for (const char* answers : {"", "1 2\n", "\n\n", "1\n"}) {
        std::istringstream in(answers);
        std::ostringstream out, err;
        console c{in, out, err};
        EXPECT_THROW(ask_plot_layout(c), input_ended) << answers;
    }
}

// The top and right positions are sums in single precision.
TEST(plot_description, axis_positions_for_a_given_layout)
{
    std::ostringstream out;
    write_axis_blocks(out, {1.0f, 1000.0f, 10.0f, 1000.0f}, {0.1f, 0.2f, 6.3f, 4.7f});
    std::vector<std::string> lines = lines_of(out.str());
    ASSERT_EQ(lines.size(), 32u);
    // Each axis block takes 8 lines and has its position record second, hence the indexes 1, 9, 17
    // and 25. The sums are formed from floats, as an exact comparison needs: the top axis stands
    // at 0.2 + 4.7, the right one at 0.1 + 6.3.
    struct position { std::size_t line; std::vector<float> values; } positions[] = {
        {1, {0.1f, 0.2f, 6.3f, 88}},
        {9, {0.1f, 0.2f, 4.7f, 89}},
        {17, {0.1f, 0.2f + 4.7f, 6.3f, 88}},
        {25, {0.1f + 6.3f, 0.2f, 4.7f, 89}},
    };
    for (const position& p : positions) {
        text_file f = text_file_from_string("record", lines[p.line]);
        EXPECT_EQ(read_free(f, 4, "position"), p.values) << lines[p.line];
    }
    EXPECT_EQ(lines[31], "4.0000000e-002" + std::string(76, ' '));
}
