// SPDX-License-Identifier: Apache-2.0
// rovaimport's chargeability columns: the header names and units, --ip-unit,
// repeats averaged with the spread of their mean as the error, cells left
// empty or not numbers, and rova's reader taking the words back.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "file_tags.h"
#include "run.h"
#include "sounding_file.h"
#include "test_files.h"
#include "text_lines.h"

namespace {

struct run_output {
    int status = 0;
    std::string out, err;
};

run_output import(const temp_folder& tmp, const std::string& csv, std::vector<std::string> extra = {})
{
    write_file(tmp.file("in.csv"), csv);
    std::vector<std::string> args = {tmp.file("in.csv"), tmp.file("out.dat")};
    args.insert(args.end(), extra.begin(), extra.end());
    std::ostringstream out, err;
    run_output r;
    r.status = rovaimport_run(args, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The annotations of the readings of a sounding data file, "" for none.
std::vector<std::string> annotations(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    int line = 0;
    for (std::string l; std::getline(in, l);)
        if (++line > 7) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            const std::size_t mark = l.find("  !");
            out.push_back(mark == std::string::npos ? "" : l.substr(mark));
        }
    return out;
}

TEST(chargeability_import, headers_units_and_repeats)
{
    struct row {
        const char* csv;
        std::vector<std::string> extra;
        std::vector<std::string> words;
    } rows[] = {
        // Units named in the header; M only with a chargeability unit.
        {"AB/2,MN/2,rhoa,M (mV/V)\n2,0.5,100,12.5\n4,0.5,90,14\n", {}, {"  ! ma=12.5", "  ! ma=14"}},
        {"AB/2,MN/2,rhoa,Ma [ms]\n2,0.5,100,8\n", {}, {"  ! ma=8 ma_unit=ms"}},
        {"AB/2,MN/2,rhoa,PFE\n2,0.5,100,1.25\n", {}, {"  ! ma=1.25 ma_unit=%"}},
        {"AB/2,MN/2,rhoa,Chargeability\n2,0.5,100,3\n", {"--ip-unit", "ms"}, {"  ! ma=3 ma_unit=ms"}},
        // Repeats: the mean, the standard deviation of the mean as the
        // error; an empty cell is no repeat, a row without any has none.
        {"AB/2,MN/2,rhoa,IP1,IP2\n2,0.5,100,10,12\n4,0.5,90,15,\n6,0.5,80,,\n", {},
         {"  ! ma=11 ma_err=1", "  ! ma=15", ""}},
        // Resistance repeats m1, m2 stay resistances beside an IP column.
        {"AB/2,MN/2,m1,m2,IP (%)\n2,0.5,1.5,1.7,2\n", {}, {"  ! err=0.062500015 ma=2 ma_unit=%"}},
    };
    for (const row& r : rows) {
        temp_folder tmp;
        const run_output o = import(tmp, r.csv, r.extra);
        ASSERT_EQ(o.status, 0) << r.csv << o.err;
        const std::string text = read_file(tmp.file("out.dat"));
        EXPECT_EQ(annotations(text), r.words) << r.csv << text;
        // rova's reader takes them back.
        text_file f = open_text_file(tmp.file("out.dat"));
        require_line(f, "the tag");
        sounding s;
        ASSERT_TRUE(sounding_read(f, std::string(r.csv).find("m1") != std::string::npos ? 1 : 2,
                                  array_kind::symmetric, s));
        EXPECT_EQ(s.m[1].has_ma, !r.words[0].empty()) << r.csv;
    }
}

TEST(chargeability_import, a_cell_that_is_not_a_number_is_left_out)
{
    temp_folder tmp;
    const run_output o = import(tmp, "AB/2,MN/2,rhoa,IP1,IP2\n2,0.5,100,x,12\n");
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("line 2, column 4 (IP1)"), std::string::npos) << o.err;
    EXPECT_EQ(annotations(read_file(tmp.file("out.dat"))), std::vector<std::string>{"  ! ma=12"});
    const run_output strict = import(tmp, "AB/2,MN/2,rhoa,IP\n2,0.5,100,x\n", {"--strict"});
    EXPECT_EQ(strict.status, 1);
    const run_output beyond = import(tmp, "AB/2,MN/2,rhoa,IP\n2,0.5,100,1200\n4,0.5,90,-3\n");
    ASSERT_EQ(beyond.status, 0) << beyond.err;
    EXPECT_NE(beyond.err.find("beyond the full scale of a chargeability in mV/V"), std::string::npos) << beyond.err;
    EXPECT_EQ(annotations(read_file(tmp.file("out.dat"))), (std::vector<std::string>{"", "  ! ma=-3"}));
}

TEST(chargeability_import, refusals)
{
    struct row {
        const char* csv;
        std::vector<std::string> extra;
        const char* said;
    } rows[] = {
        {"AB/2,MN/2,rhoa,IP (ms)\n2,0.5,100,3\n", {"--ip-unit", "%"}, "--ip-unit says %"},
        {"AB/2,MN/2,rhoa,IP1 (ms),IP2 (%)\n2,0.5,100,3,4\n", {}, "a sounding has one unit"},
        {"AB/2,MN/2,rhoa,IP\n2,0.5,100,3\n", {"--ip-unit", "V"}, "--ip-unit needs mV/V, ms or %"},
    };
    for (const row& r : rows) {
        temp_folder tmp;
        const run_output o = import(tmp, r.csv, r.extra);
        EXPECT_EQ(o.status, 1) << r.csv;
        EXPECT_NE(o.err.find(r.said), std::string::npos) << r.csv << o.err;
    }
}

}  // namespace
