// SPDX-License-Identifier: Apache-2.0
// The equivalence table as rovafit --table writes it.
#include <gtest/gtest.h>

#include <vector>

#include "file_error.h"
#include "ranges_table.h"
#include "report_read.h"
#include "report_write.h"
#include "test_files.h"

namespace {

// The header without the at bound column. The reader takes it, though its message about a wrong
// header names all six columns.
const std::string header = "parameter\tvalue\tlow\thigh\theld\n";
const std::string good = header +
                         "r1\t100\t90\t115\tno\n"
                         "r2\t20\t20\t20\tyes\n"
                         "r3\t1000\t700\t1.5e3\tno\n"
                         "d1\t2\t1.8\t2.3\tno\n"
                         "d2\t12.5\t10\t16\tno\n";

// Gives the reader's message from just after the file name on, so that the temporary folder's path
// stays out of the comparison; 5 is the length of t.tsv. The text returned when nothing is thrown
// equals no expected message, so a table wrongly accepted fails its row.
std::string problem_of(const std::string& text, int nl)
{
    temp_folder tmp;
    write_file(tmp.file("t.tsv"), text);
    try {
        read_ranges_table(tmp.file("t.tsv"), nl);
    } catch (const file_error& e) {
        std::string m = e.what();
        return m.substr(m.find("t.tsv") + 5);
    }
    return "(no error)";
}

}  // namespace

TEST(ranges_table, reads_every_row)
{
    temp_folder tmp;
    write_file(tmp.file("t.tsv"), good);
    model_ranges r = read_ranges_table(tmp.file("t.tsv"), 3);
    EXPECT_EQ(r.nl, 3);
    EXPECT_FLOAT_EQ(r.r[1].low, 90);
    EXPECT_FLOAT_EQ(r.r[1].high, 115);
    EXPECT_FALSE(r.r[1].held);
    EXPECT_TRUE(r.r[2].held);
    EXPECT_FLOAT_EQ(r.r[3].high, 1500);
    EXPECT_FLOAT_EQ(r.d[2].value, 12.5f);
    EXPECT_FLOAT_EQ(r.d[2].low, 10);
    // CR LF line ends and an empty last line read alike.
    std::string dos;
    // Each line feed becomes CR LF. The further CR LF added at the end makes an empty line, which
    // must not count as a row.
    for (char c : good) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
    write_file(tmp.file("dos.tsv"), dos + "\r\n");
    EXPECT_FLOAT_EQ(read_ranges_table(tmp.file("dos.tsv"), 3).d[1].high, 2.3f);
}

// What the writer makes, the reader reads back value for value; the text is
// the one a fit's table holds.
TEST(ranges_table, written_text_reads_back)
{
    temp_folder tmp;
    write_file(tmp.file("t.tsv"), good);
    const model_ranges r = read_ranges_table(tmp.file("t.tsv"), 3);
    const std::string text = ranges_table_text(r);
    // The older table read, the table of today written: a column for the
    // value at a bound, one for each end reaching a bound.
    EXPECT_EQ(text, "parameter\tvalue\tlow\thigh\theld\tvalue at bound\tlow at bound\thigh at bound\n"
                        "r1\t100.0\t90.0\t115.0\tno\tno\tno\tno\n"
                        "r2\t20.0\t20.0\t20.0\tyes\tno\tno\tno\n"
                        "r3\t1000.0\t700.0\t1500.0\tno\tno\tno\tno\n"
                        "d1\t2.0\t1.8\t2.3\tno\tno\tno\tno\n"
                        "d2\t12.5\t10.0\t16.0\tno\tno\tno\tno\n");
    write_file(tmp.file("back.tsv"), text);
    const model_ranges back = read_ranges_table(tmp.file("back.tsv"), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(back.r[static_cast<std::size_t>(i)].low, r.r[static_cast<std::size_t>(i)].low);
        EXPECT_EQ(back.r[static_cast<std::size_t>(i)].held, r.r[static_cast<std::size_t>(i)].held);
    }
    EXPECT_EQ(back.d[2].high, r.d[2].high);

    // Bound marks (a value at a bound and its range reaching the same bound
    // both said), S and T rows, and the readings block after them.
    model_ranges d = r;
    d.r[3].high_at_bound = true;
    d.d[1].low_at_bound = d.d[1].high_at_bound = true;
    d.r[1].value_at_bound = true;
    d.r[1].value_side = 1;
    d.r[1].high_at_bound = true;
    d.derived = true;
    d.s[1] = {0.02f, 0.01f, 0.03f};
    d.s[2] = {0.5f, 0.4f, 0.6f};
    d.t[1] = {200, 150, 250};
    d.t[2] = {10, 5, 20};
    const std::string derived = ranges_table_text(d);
    EXPECT_NE(derived.find("r3\t1000.0\t700.0\t1500.0\tno\tno\tno\tyes\n"), std::string::npos) << derived;
    EXPECT_NE(derived.find("d1\t2.0\t1.8\t2.3\tno\tno\tyes\tyes\n"), std::string::npos) << derived;
    EXPECT_NE(derived.find("r1\t100.0\t90.0\t115.0\tno\thigh\tno\tyes\n"), std::string::npos) << derived;
    write_file(tmp.file("derived.tsv"), derived + "\nreading\tspacing\tobserved\tresidual\tflag\n1\t1.0\t100\t0.01\t-\n");
    const model_ranges again = read_ranges_table(tmp.file("derived.tsv"), 3);
    EXPECT_TRUE(again.derived);
    EXPECT_TRUE(again.r[3].high_at_bound);
    EXPECT_TRUE(again.d[1].low_at_bound && again.d[1].high_at_bound);
    EXPECT_TRUE(again.r[1].value_at_bound && again.r[1].high_at_bound);
    EXPECT_EQ(again.r[1].value_side, 1);
    EXPECT_FLOAT_EQ(again.s[2].high, 0.6f);

    // The table of six columns, one "at bound" word: read as it was meant.
    std::string six = "parameter\tvalue\tlow\thigh\theld\tat bound\n"
                      "r1\t100\t90\t115\tno\tvalue\n"
                      "r2\t20\t20\t20\tyes\tno\n"
                      "r3\t1000\t700\t1500\tno\tboth\n"
                      "d1\t2\t1.8\t2.3\tno\tlow\n"
                      "d2\t12.5\t10\t16\tno\thigh\n";
    write_file(tmp.file("six.tsv"), six);
    const model_ranges old = read_ranges_table(tmp.file("six.tsv"), 3);
    EXPECT_TRUE(old.r[1].value_at_bound);
    EXPECT_EQ(old.r[1].value_side, 0);
    EXPECT_TRUE(old.r[3].low_at_bound && old.r[3].high_at_bound);
    EXPECT_TRUE(old.d[1].low_at_bound && !old.d[1].high_at_bound);
    EXPECT_TRUE(old.d[2].high_at_bound);
    EXPECT_FLOAT_EQ(again.t[1].low, 150);
}

TEST(ranges_table, refusals_name_the_line)
{
    auto replace = [](std::string text, const std::string& from, const std::string& to) {
        return text.replace(text.find(from), from.size(), to);
    };
    struct row {
        std::string text;
        int nl;
        std::string message;
    } rows[] = {
        {"", 3, ": is empty"},
        {replace(good, "held", "fixed"), 3, ", line 1: expected the header \"parameter<TAB>value<TAB>low<TAB>high<TAB>held<TAB>value at bound<TAB>low at bound<TAB>high at bound\""},
        {good, 4, ", line 6: the table holds 3 resistivities and 2 depths; the report's model of 4 layers needs 4 and 3"},
        {replace(good, "r2\t", "r3\t"), 3, ", line 3: expected the row r2 or d1, found \"r3\""},
        {replace(good, "d1\t", "d2\t"), 3, ", line 5: expected the row r4 or d1, found \"d2\""},
        {good + "d3\t20\t18\t22\tno\n", 3, ", line 7: more depths than the 2 interfaces of 3 layers"},
        {replace(good, "\t90\t", "\t1e39\t"), 3, ", line 2, column 3 (low): the low of r1, 1e39, is too large (at most 3.4e+38)"},
        {replace(good, "\t90\t", "\tninety\t"), 3, ", line 2, column 3 (low): expected a number as the low of r1, found \"ninety\""},
        {replace(good, "\t115\tno", "\t115"), 3, ", line 2: the row of r1 should hold 5 tab-separated fields, found 4"},
        {replace(good, "\t115\tno", "\t115\tmaybe"), 3, ", line 2, column 5 (held): the held field of r1 should be yes or no, found \"maybe\""},
        {replace(good, "\t90\t115", "\t120\t115"), 3, ", line 2, column 4 (high): r1: the range 120.0 to 115.0 should be above 0, its low end not above its high end"},
        {replace(good, "\t1.8\t", "\t0\t"), 3, ", line 5, column 3 (low): d1: the range 0.0 to 2.3 should be above 0, its low end not above its high end"},
        {replace(good, "r1\t100\t", "r1\t-100\t"), 3, ", line 2, column 2 (value): r1: the value -100.0 should be above 0"},
        {replace(good, "d2\t12.5\t10\t16", "d2\t1.5\t1\t16"), 3, ": the depths d1 and d2 do not increase"},
    };
    for (const row& r : rows) EXPECT_EQ(problem_of(r.text, r.nl), r.message) << r.text;
}

// A table of another fit of as many layers is told by a value of the model
// that is not its value, or by a held mark where the fit held nothing.
TEST(ranges_table, a_table_of_another_fit_is_told)
{
    temp_folder tmp;
    write_file(tmp.file("t.tsv"), good);
    const model_ranges table = read_ranges_table(tmp.file("t.tsv"), 3);
    // The values of the good table, element 0 unused. They are compared as the report prints them,
    // to three decimals: 2.0004 prints as 2.000 and agrees with the table's 2.0, while 2.001 does
    // not.
    layer_model model;
    model.nl = 3;
    model.r = {0, 100, 20, 1000};
    model.d = {0, 2, 12.5f};
    struct row {
        const char* what;
        void (*change)(model_ranges&, layer_model&);
        std::string problem;
    } rows[] = {
        {"the table's own model", [](model_ranges&, layer_model&) {}, ""},
        {"a value the report rounds to the table's",
         [](model_ranges&, layer_model& m) { m.d[1] = 2.0004f; }, ""},
        {"another resistivity", [](model_ranges&, layer_model& m) { m.r[2] = 121; },
         "r2 is 20.0 in the table and 121.000 in the report"},
        {"a depth the report prints otherwise", [](model_ranges&, layer_model& m) { m.d[1] = 2.001f; },
         "d1 is 2.0 in the table and 2.001 in the report"},
        {"the last depth", [](model_ranges&, layer_model& m) { m.d[2] = 12.6f; },
         "d2 is 12.5 in the table and 12.600 in the report"},
        {"a held value with a range",
         [](model_ranges& t, layer_model&) { t.r[2].low = 18, t.r[2].high = 25; },
         "r2 is held in the table, yet has the range 18.0 to 25.0"},
        {"a held depth", [](model_ranges& t, layer_model&) { t.d[1].held = true; },
         "d1 is held in the table, yet has the range 1.8 to 2.3"},
        {"a held value at a bound", [](model_ranges& t, layer_model&) { t.r[2].value_at_bound = true; },
         "r2 is held in the table, yet is marked at a bound"},
    };
    for (const row& r : rows) {
        // Fresh copies for each row, so that a change made for one case does not reach the next.
        model_ranges t = table;
        layer_model m = model;
        r.change(t, m);
        EXPECT_EQ(ranges_model_problem(t, m), r.problem) << r.what;
    }
}

// A table holds a fit's values in full, its report to three decimals: a
// table is always of the model of the report written with it, from a
// depth of a few millimetres to a resistivity the report writes in
// exponent form.
TEST(ranges_table, a_table_is_of_the_report_written_with_it)
{
    std::vector<float> values = {0.001f,   0.0045f,   0.005f,   0.0054f, 0.0055f,
                                 0.0125f,  1.0005f,   99.9995f, 1e5f,    123456.789f,
                                 99999999.0f, 3.1234567e9f};
    for (float v = 0.001f; v < 1e9f; v *= 1.0137f) values.push_back(v);
    sounding s;
    s.n = 1;
    s.m[1].spacing = 10, s.m[1].observed = 100, s.m[1].calculated = 100;
    for (float v : values) {
        layer_model model;
        model.nl = 3;
        model.r = {0, v, 2 * v, 5 * v};
        model.d = {0, v, 1.7f * v};
        text_file f = text_file_from_string("fit.crd", report_text(array_kind::pole_pole, model, s, 1.0f));
        f.next = 1;
        report_contents back;
        ASSERT_TRUE(report_read_alone(f, back)) << v;
        model_ranges table;
        table.nl = 3;
        for (int i = 1; i <= 3; ++i) {
            table_range& row = table.r[static_cast<std::size_t>(i)];
            row.value = row.low = row.high = model.r[static_cast<std::size_t>(i)];
        }
        for (int i = 1; i < 3; ++i) {
            table_range& row = table.d[static_cast<std::size_t>(i)];
            row.value = row.low = row.high = model.d[static_cast<std::size_t>(i)];
        }
        EXPECT_EQ(ranges_model_problem(table, back.model), "") << v;
    }
}
