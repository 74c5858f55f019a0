// SPDX-License-Identifier: Apache-2.0
// The unit a sounding data file records on its tag line, read back, and the
// refusal of a form file that reads the values in the other unit.
#include <gtest/gtest.h>

#include "data_unit.h"
#include "file_error.h"
#include "sounding_file.h"
#include "sounding_write.h"
#include "text_lines.h"

namespace {

TEST(data_unit, recorded_on_the_tag_line)
{
    const std::string stars = "******ROVAINPT******************************************";
    struct row {
        std::string line;
        int type;
    } rows[] = {
        {stars + "  ! unit=ohm", 1},
        {stars + "  ! unit=ohm-m", 2},
        {stars + "  ! err=0.1 unit=ohm-m other", 2},  // words not known are passed over
        {stars, 0},                                   // a file that says nothing
        {"******ROVAINPT", 0},
        {"*!****ROVAINPT***", 0},                      // a "!" before the tag is not the annotation
        {"******ROVAINPT Ohm-m data!", 0},             // a "!" without the word
    };
    for (const row& r : rows) EXPECT_EQ(recorded_input_type("s.dat", r.line), r.type) << r.line;
    try {
        recorded_input_type("s.dat", stars + "  ! unit=ohmm");
        FAIL() << "a unit not known was taken";
    } catch (const file_error& e) {
        EXPECT_STREQ(e.what(), "s.dat, line 1: the unit \"ohmm\" of the data should be ohm "
                               "(resistances) or ohm-m (apparent resistivities)");
    }
}

// What the writer records is what the reader finds, and rova's reader still
// reads the file's measurements.
TEST(data_unit, written_and_read_back)
{
    for (int type : {1, 2}) {
        sounding_data d;
        d.input_type = type;
        d.array_type = array_kind::symmetric;
        d.rows = {{10, 1, 2.5f}};
        text_file f = text_file_from_string("s.dat", sounding_text(d));
        EXPECT_EQ(recorded_input_type("s.dat", f.lines[0]), type);
        require_line(f, "tag");
        sounding s;
        ASSERT_TRUE(sounding_read(f, type, array_kind::symmetric, s));
        EXPECT_EQ(s.n, 1);
    }
}

TEST(data_unit, contradiction_names_both_files_and_units)
{
    EXPECT_EQ(unit_contradiction("s.dat", 2, "s.crd", 2, "fix"), "");
    EXPECT_EQ(unit_contradiction("s.dat", 0, "s.crd", 1, "fix"), "");  // the file says nothing
    EXPECT_EQ(unit_contradiction("s.dat", 2, "s.crd", 1, input_type_fix(2)),
              "the data file s.dat holds apparent resistivities in ohm-m (line 1: unit=ohm-m) "
              "but the form file s.crd reads its values as resistances in ohm (input type 1); answer 2 "
              "to the form's input type question (line 4, column 61 of the form file), or give "
              "--input-type ohm-m to override the form");
    EXPECT_NE(unit_contradiction("r.dat", 1, "r.crd", 2, "fix").find("holds resistances in ohm "),
              std::string::npos);
}

TEST(data_unit, input_type_option_values)
{
    const std::pair<const char*, int> rows[] = {{"ohm", 1}, {"1", 1}, {"ohm-m", 2}, {"2", 2},
                                                {"Ohm", 0}, {"3", 0}, {"", 0}};
    for (const auto& [text, type] : rows) EXPECT_EQ(parse_input_type(text), type) << text;
}

}  // namespace
