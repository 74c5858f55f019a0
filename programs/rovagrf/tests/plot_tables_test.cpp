// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "free_format.h"
#include "plot_tables.h"
#include "test_util.h"
#include "text_lines.h"

// Heap sort is easy to get wrong at the heap's edges: one or two values, a
// last parent with a single child, equal values, the largest value first.
TEST(sort_ascending, small_and_awkward_arrays)
{
    std::vector<std::vector<float>> cases = {
        {}, {5}, {2, 1}, {1, 2}, {3, 1, 2}, {1000, 5, 20, 300, 50}, {4, 4, 1, 4, 1},
        {9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, {-1, 0.5f, -3, 2},
    };
    // Each case is taken by value, so it can be sorted in place while std::sort supplies the
    // expected order from a second copy.
    for (std::vector<float> values : cases) {
        std::vector<float> expected = values;
        std::sort(expected.begin(), expected.end());
        sort_ascending(static_cast<int>(values.size()), values);
        EXPECT_EQ(values, expected);
    }
}

TEST(sort_ascending, full_store_and_prefix_only)
{
    // The fixed seed gives the same values on every run, so a failure can be repeated.
    std::mt19937 random(8);
    std::uniform_real_distribution<float> value(0.1f, 5000.0f);
    std::vector<float> values(250);
    for (float& v : values) v = value(random);
    std::vector<float> expected = values;
    std::sort(expected.begin(), expected.end());
    sort_ascending(250, values);
    EXPECT_EQ(values, expected);

    // Only the first n entries take part.
    std::vector<float> part = {3, 2, 1, 0};
    // The 0 behind the prefix is smaller than the rest, so it would move to the front if n were
    // ignored.
    sort_ascending(3, part);
    EXPECT_EQ(part, (std::vector<float>{1, 2, 3, 0}));
}

// A table line read back by a free-format reader gives the same floats.
TEST(plot_tables, table_lines_read_back_exactly)
{
    // Includes the largest finite float and the smallest normal one. Half of the latter is
    // subnormal, so the second column covers that range too.
    const float values[] = {1.0f, 20.0f, 0.1f, 1.0f / 3.0f, 118.33f, 1.0e-7f, 123456.7f,
                            3.4028235e38f, 1.17549435e-38f, 2.5e5f};
    std::string text;
    for (float v : values) text += table_line(v, v * 0.5f);
    EXPECT_EQ(table_line(20.0f, 118.33f), " 20.0 118.33\r\n");
    text_file f = text_file_from_string("table", text);
    for (float v : values) {
        std::vector<float> back = read_free(f, 2, "a table line");
        // Compared exactly, since the text must carry enough digits to restore the same float.
        // `next` already points past the line read, so the message shows the one before it.
        EXPECT_EQ(back[0], v) << f.lines[static_cast<std::size_t>(f.next - 1)];
        EXPECT_EQ(back[1], v * 0.5f) << f.lines[static_cast<std::size_t>(f.next - 1)];
    }
}

static text_file fixture(const std::string& name)
{
    return open_text_file(golden_path(name));
}

// Lines 8 on of a fixture report: the layer table.
static text_file layer_rows_of(const std::string& name)
{
    text_file f = fixture(name);
    f.next = 7;
    return f;
}

TEST(plot_tables, layer_table_ends_at_zero_depth_or_ten_rows)
{
    std::ostringstream out;
    text_file five = layer_rows_of("type3_5layers.crd");
    layer_model m5 = read_layer_table(five, out);
    EXPECT_EQ(m5.nl, 5);
    EXPECT_EQ(m5.d[4], 30.0f);
    EXPECT_EQ(m5.r[5], 1000.0f);
    // Five rows from index 7 lead to 12. Reading one row too many would swallow the line that
    // read_data_count passes over first.
    EXPECT_EQ(five.next, 12);  // stopped on the row of depth 0

    text_file ten = layer_rows_of("type1_10layers.crd");
    layer_model m10 = read_layer_table(ten, out);
    EXPECT_EQ(m10.nl, 10);
    EXPECT_EQ(m10.d[9], 40.0f);
    EXPECT_EQ(m10.r[10], 100.0f);  // the tenth row has no depth
    EXPECT_EQ(ten.next, 17);
    // Both calls write to the same stream, so it holds the two counts in order.
    EXPECT_EQ(out.str(),
              "Number of Layer in your data file is 5\nNumber of Layer in your data file is 10\n");
}

// The x value, observed and calculated values taken from each kind of row.
TEST(plot_tables, data_rows_by_array_type)
{
    // The expected values belong to the second data row of each report, which the checks below
    // reach through index 1.
    struct row { const char* report; int type; float x, observed, calculated; } rows[] = {
        {"type1_10layers.crd", 1, 10.0f, 42.25f, 40.0f},
        {"type2_dipole.crd", 2, 30.0f, 90.0f, 91.2f},  // (50 + 10) * 0.5
        {"type3_5layers.crd", 3, 2.0f, 45.5f, 44.1f},
        {"type4_free.crd", 4, 12.0f, 130.0f, 128.5f},
    };
    for (const row& r : rows) {
        // A new folder for each report keeps the tables of one from being read as those of
        // another.
        temp_folder folder;
        text_file report = fixture(r.report);
        std::ostringstream out;
        // The readers share the report's position, so they have to run in the order of the report:
        // tag, array type, layer table, count, data rows.
        ASSERT_TRUE(report_tag_ok(report, out)) << r.report;
        EXPECT_EQ(read_array_type(report), r.type) << r.report;
        read_layer_table(report, out);
        int n = read_data_count(report).n;
        table_files tables = create_tables(folder.path);
        plot_data data = read_data_rows(report, r.type, n, tables);
        // The rows may still be in the stream buffers, so the tables are closed before they are
        // opened for reading.
        close_tables(tables);
        // Stops the test here when there are fewer than two rows, as index 1 would then be out of
        // range.
        ASSERT_GE(data.x.size(), 2u) << r.report;
        EXPECT_EQ(data.x[1], r.x) << r.report;
        EXPECT_EQ(data.observed[1], r.observed) << r.report;
        text_file observed = open_text_file(folder.file("outp2.dat"));
        text_file calculated = open_text_file(folder.file("outp3.dat"));
        ASSERT_EQ(static_cast<int>(observed.lines.size()), n) << r.report;
        // Skips the first line of both tables to reach the row that the expected values describe.
        observed.next = calculated.next = 1;
        EXPECT_EQ(read_free(observed, 2, "line 2"), (std::vector<float>{r.x, r.observed}))
            << r.report;
        EXPECT_EQ(read_free(calculated, 2, "line 2"), (std::vector<float>{r.x, r.calculated}))
            << r.report;
    }
}
