// SPDX-License-Identifier: Apache-2.0
// The option reader: the words of a line as options and operands, the
// mistakes of a line, and the parsers of the options' values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "option_reader.h"

namespace {

enum { opt_layers = 1, opt_layers_each, opt_quiet, opt_range };

const option_entry table[] = {
    {"layers", option_takes::value, opt_layers},
    {"layers-each", option_takes::nothing, opt_layers_each},
    {"quiet", option_takes::nothing, opt_quiet},
    {"range", option_takes::two_values, opt_range},
};

// The line read back as text: each option "code:written=value[,second]",
// then "| operands", then "! error" or "? help" / "? version".
std::string line_of(const std::vector<std::string>& args)
{
    const option_line line = read_option_line(args, table);
    if (line.request == standard_request::help) return "? help";
    if (line.request == standard_request::version) return "? version";
    std::string out;
    for (const option_word& w : line.options) {
        out += std::to_string(w.code) + ":" + w.written;
        if (!w.value.empty()) out += "=" + w.value;
        if (!w.second.empty()) out += "," + w.second;
        out += " ";
    }
    out += "|";
    for (const std::string& o : line.operands) out += " " + o;
    if (!line.error.empty()) out += " ! " + line.error;
    return out;
}

}  // namespace

TEST(option_reader, lines)
{
    struct row {
        std::vector<std::string> args;
        const char* read;
    } rows[] = {
        {{}, "|"},
        {{"a", "--quiet", "b"}, "3:--quiet | a b"},
        {{"--layers", "4", "a"}, "1:--layers=4 | a"},
        {{"--layers=2-6", "a"}, "1:--layers=2-6 | a"},
        {{"--layers="}, "1:--layers |"},
        {{"--ran", "1", "2"}, "4:--ran=1,2 |"},                 // a prefix of one name
        {{"--layers-e"}, "2:--layers-e |"},
        {{"--qu", "--layers", "--quiet"}, "3:--qu 1:--layers=--quiet |"},  // a value may start with '-'
        {{"--range", "1", "10", "x"}, "4:--range=1,10 | x"},
        {{"--range=1", "10"}, "4:--range=1,10 |"},
        {{"-", "", "a"}, "| -  a"},                            // "-" and "" are operands
        {{"a", "--", "--quiet", "-x"}, "| a --quiet -x"},
        {{"--help", "--bogus"}, "? help"},
        {{"--bogus", "-V"}, "? version"},
        {{"--hel"}, "? help"},
        {{"--", "--help"}, "| --help"},
        // Mistakes: the options before them kept, the rest not read.
        {{"--quiet", "--bogus", "--layers", "3"}, "3:--quiet | ! unknown option '--bogus'"},
        {{"-x", "a"}, "| ! unknown option '-x'"},
        {{"-qx"}, "| ! unknown option '-qx'"},
        {{"--bogus=3"}, "| ! unknown option '--bogus'"},
        {{"a", "--layers"}, "| a ! the option --layers needs a value"},
        {{"--range", "1"}, "| ! the option --range needs two values"},
        {{"--quiet=yes"}, "| ! the option --quiet takes no value"},
        {{"--la", "3"}, "| ! option '--la' is ambiguous (--layers, --layers-each)"},
    };
    for (const row& r : rows) {
        std::string joined;
        for (const std::string& a : r.args) joined += "[" + a + "]";
        EXPECT_EQ(line_of(r.args), r.read) << joined;
    }
}

TEST(option_reader, refusal_names_the_option)
{
    const option_line line = read_option_line({"--ran=x", "10"}, table);
    ASSERT_EQ(line.options.size(), 1u);
    EXPECT_EQ(option_needs(line.options[0], "a number"), "--range needs a number, not \"x\"");
}

// The first mistake of the line is the one told: a refused value before an
// unknown option, the unknown option when every value before it reads.
TEST(option_reader, first_mistake)
{
    auto take = [](const option_word& w) {
        int v = 0;
        return w.code != opt_layers || parse_whole(w.value, 2, 10, v) ? "" : option_needs(w, "a layer count");
    };
    struct row {
        std::vector<std::string> args;
        const char* mistake;
    } rows[] = {
        {{"--layers", "3", "--quiet"}, ""},
        {{"--layers", "1", "--bogus"}, "--layers needs a layer count, not \"1\""},
        {{"--layers", "3", "--bogus", "--layers", "1"}, "unknown option '--bogus'"},
    };
    for (const row& r : rows) EXPECT_EQ(take_options(read_option_line(r.args, table), take), r.mistake);
}

TEST(option_reader, numbers)
{
    struct row {
        const char* text;
        bool ok;
        double value;
    } rows[] = {
        {"3", true, 3},       {"0.25", true, 0.25}, {"-2.5", true, -2.5}, {"1e3", true, 1000},
        {"5.", true, 5},      {"", false, 0},       {"+3", false, 0},     {" 3", false, 0},
        {"3 ", false, 0},     {"0x3", false, 0},    {"3,5", false, 0},    {"inf", false, 0},
        {"nan", false, 0},    {"1e999", false, 0},  {"ten", false, 0},
    };
    for (const row& r : rows) {
        double v = -99;
        EXPECT_EQ(parse_number(r.text, v), r.ok) << r.text;
        if (r.ok) {
            EXPECT_EQ(v, r.value) << r.text;
        } else {
            EXPECT_EQ(v, -99) << r.text;  // unchanged
        }
    }
}

TEST(option_reader, whole_numbers_and_ranges)
{
    struct row {
        const char* text;
        bool whole_ok;  // parse_whole(text, 2, 10)
        bool range_ok;  // parse_whole_range(text, 2, 10)
        int first, last;
    } rows[] = {
        {"4", true, true, 4, 4},      {"2", true, true, 2, 2},      {"10", true, true, 10, 10},
        {"1", false, false, 0, 0},    {"11", false, false, 0, 0},   {"0x3", false, false, 0, 0},
        {"1.5", false, false, 0, 0},  {"3.0", false, false, 0, 0},  {"1e30", false, false, 0, 0},
        {"-3", false, false, 0, 0},   {"+3", false, false, 0, 0},   {"", false, false, 0, 0},
        {"99999999999", false, false, 0, 0},
        {"2-6", false, true, 2, 6},   {"5-5", false, true, 5, 5},   {"6-2", false, false, 0, 0},
        {"2-", false, false, 0, 0},   {"-6", false, false, 0, 0},   {"2-6-8", false, false, 0, 0},
        {"1-6", false, false, 0, 0},  {"2-0x6", false, false, 0, 0},
    };
    for (const row& r : rows) {
        int v = -1;
        EXPECT_EQ(parse_whole(r.text, 2, 10, v), r.whole_ok) << r.text;
        if (r.whole_ok) {
            EXPECT_EQ(v, r.first) << r.text;
        }
        int a = -1, b = -1;
        EXPECT_EQ(parse_whole_range(r.text, 2, 10, a, b), r.range_ok) << r.text;
        if (r.range_ok) {
            EXPECT_EQ(a, r.first) << r.text;
            EXPECT_EQ(b, r.last) << r.text;
        } else {
            EXPECT_EQ(a, -1) << r.text;  // unchanged
        }
    }
}

TEST(option_reader, lists)
{
    EXPECT_EQ(split_list("3,7-9", ','), (std::vector<std::string>{"3", "7-9"}));
    EXPECT_EQ(split_list("3,,9,", ','), (std::vector<std::string>{"3", "", "9", ""}));
    EXPECT_EQ(split_list("", ','), (std::vector<std::string>{""}));
    EXPECT_EQ(split_list("5:2000", ':'), (std::vector<std::string>{"5", "2000"}));
}
