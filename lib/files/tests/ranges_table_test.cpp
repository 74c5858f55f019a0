// The equivalence table as rovafit --table writes it.
#include <gtest/gtest.h>

#include "file_error.h"
#include "ranges_table.h"
#include "test_files.h"

namespace {

const std::string header = "parameter\tvalue\tlow\thigh\theld\n";
const std::string good = header +
                         "r1\t100\t90\t115\tno\n"
                         "r2\t20\t20\t20\tyes\n"
                         "r3\t1000\t700\t1.5e3\tno\n"
                         "d1\t2\t1.8\t2.3\tno\n"
                         "d2\t12.5\t10\t16\tno\n";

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
    // The older table read, the table of today written: an at bound column.
    EXPECT_EQ(text, "parameter\tvalue\tlow\thigh\theld\tat bound\n"
                        "r1\t100.0\t90.0\t115.0\tno\tno\n"
                        "r2\t20.0\t20.0\t20.0\tyes\tno\n"
                        "r3\t1000.0\t700.0\t1500.0\tno\tno\n"
                        "d1\t2.0\t1.8\t2.3\tno\tno\n"
                        "d2\t12.5\t10.0\t16.0\tno\tno\n");
    write_file(tmp.file("back.tsv"), text);
    const model_ranges back = read_ranges_table(tmp.file("back.tsv"), 3);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(back.r[static_cast<std::size_t>(i)].low, r.r[static_cast<std::size_t>(i)].low);
        EXPECT_EQ(back.r[static_cast<std::size_t>(i)].held, r.r[static_cast<std::size_t>(i)].held);
    }
    EXPECT_EQ(back.d[2].high, r.d[2].high);

    // At-bound words, S and T rows, and the readings block after them.
    model_ranges d = r;
    d.r[3].high_at_bound = true;
    d.d[1].low_at_bound = d.d[1].high_at_bound = true;
    d.r[1].value_at_bound = true;
    d.derived = true;
    d.s[1] = {0.02f, 0.01f, 0.03f};
    d.s[2] = {0.5f, 0.4f, 0.6f};
    d.t[1] = {200, 150, 250};
    d.t[2] = {10, 5, 20};
    const std::string derived = ranges_table_text(d);
    EXPECT_NE(derived.find("r3\t1000.0\t700.0\t1500.0\tno\thigh\n"), std::string::npos) << derived;
    EXPECT_NE(derived.find("d1\t2.0\t1.8\t2.3\tno\tboth\n"), std::string::npos) << derived;
    EXPECT_NE(derived.find("r1\t100.0\t90.0\t115.0\tno\tvalue\n"), std::string::npos) << derived;
    write_file(tmp.file("derived.tsv"), derived + "\nreading\tspacing\tobserved\tresidual\tflag\n1\t1.0\t100\t0.01\t-\n");
    const model_ranges again = read_ranges_table(tmp.file("derived.tsv"), 3);
    EXPECT_TRUE(again.derived);
    EXPECT_TRUE(again.r[3].high_at_bound);
    EXPECT_TRUE(again.d[1].low_at_bound && again.d[1].high_at_bound);
    EXPECT_TRUE(again.r[1].value_at_bound);
    EXPECT_FLOAT_EQ(again.s[2].high, 0.6f);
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
        {replace(good, "held", "fixed"), 3, ", line 1: expected the header \"parameter<TAB>value<TAB>low<TAB>high<TAB>held<TAB>at bound\""},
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
