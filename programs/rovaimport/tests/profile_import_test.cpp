// SPDX-License-Identifier: Apache-2.0
// A CSV of several soundings split by its station column: stations in the
// order of their positions, with their rows and the rows above the header;
// positions from a column or a spacing; the names and positions refused.
#include <gtest/gtest.h>

#include "csv_rows.h"
#include "file_error.h"
#include "profile_import.h"

namespace {

TEST(profile_import, stations_by_position_with_their_rows)
{
    const csv_table t = csv_read("p.csv",
                                 "Survey line 4\n"
                                 "Station,Position (m),Elevation,AB/2,MN/2,Rhoa\n"
                                 "B,50,101,1,0.5,80\nA,0,100,1,0.5,90\nB,50,101,2,0.5,70\nA,0,,2,0.5,95\n");
    const std::vector<station_rows> s = split_stations("p.csv", t, "", 0);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].name, "A");
    EXPECT_EQ(s[0].position, 0);
    EXPECT_TRUE(s[0].has_elevation);
    EXPECT_EQ(s[0].elevation, 100);
    ASSERT_EQ(s[0].table.rows.size(), 4u);  // title, header, two readings
    EXPECT_EQ(s[0].table.rows[0].fields[0].text, "Survey line 4");
    EXPECT_EQ(s[0].table.rows[3].fields[5].text, "95");
    EXPECT_EQ(s[1].name, "B");
    EXPECT_EQ(s[1].position, 50);

    // With a spacing: in the order the stations first appear.
    const std::vector<station_rows> g = split_stations("p.csv", t, "", 25);
    EXPECT_EQ(g[0].name, "B");
    EXPECT_EQ(g[1].position, 25);
}

TEST(profile_import, refusals_name_the_line)
{
    struct refusal {
        const char* text;
        const char* column;
        const char* message;
    };
    const refusal cases[] = {
        {"AB/2,MN/2,Rhoa\n1,0.5,80\n", "", "no column names the station"},
        {"Station,AB/2,MN/2,Rhoa\nA,1,0.5,80\n", "", "line 1: no column is named position"},
        {"Station,X,AB/2,MN/2,Rhoa\nA,0,1,0.5,80\n", "pos", "line 1: no column is named pos"},
        {"Station,Position,AB/2,MN/2,Rhoa\n../up,0,1,0.5,80\n", "", "line 2: the station name \"../up\" holds a path separator"},
        {"Station,Position,AB/2,MN/2,Rhoa\n..,0,1,0.5,80\n", "", "line 2: the station name \"..\" cannot be a file name"},
        {"Station,Position,AB/2,MN/2,Rhoa\nA,0,1,0.5,80\nA,5,2,0.5,80\n", "", "line 3: station A is at 5 here"},
        {"Station,Position,AB/2,MN/2,Rhoa\nA,0,1,0.5,80\nB,0,2,0.5,80\n", "", "line 3: stations A and B are at the same position"},
        {"Station,Position,AB/2,MN/2,Rhoa\nA,x,1,0.5,80\n", "", "line 2: the position \"x\" is not a number"},
    };
    for (const refusal& c : cases) {
        try {
            split_stations("p.csv", csv_read("p.csv", c.text), c.column, 0);
            ADD_FAILURE() << "split: " << c.text;
        } catch (const file_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
