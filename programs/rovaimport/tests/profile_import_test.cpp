// SPDX-License-Identifier: Apache-2.0
// A CSV of several soundings split by its station column: stations in the
// order of their positions, with their rows and the rows above the header;
// positions from a column or a spacing; the names and positions refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "csv_rows.h"
#include "file_error.h"
#include "profile_import.h"
#include "run.h"
#include "test_files.h"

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
        {"Position,Station,AB/2,MN/2,Rhoa\n0,A,1,0.5,80\n25,#2,1,0.5,80\n", "",
         "line 3: the station name \"#2\" starts with '#'; a profile file would take its row for a comment"},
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

// The folder of the profile file made when it does not exist (and said
// before the stations), refused when it cannot be made, and taken away
// again when a later check refuses the import: nothing is left.
TEST(profile_import, the_output_folder)
{
    temp_folder tmp;
    write_file(tmp.file("p.csv"), "Station,Position,AB/2,MN/2,Rhoa\nA,0,1,0.5,80\nB,25,1,0.5,90\n");
    write_file(tmp.file("plain"), "a file");
    struct run_output {
        int status;
        std::string out, err;
    };
    auto import = [&tmp](std::vector<std::string> args) {
        args.insert(args.begin(), tmp.file("p.csv"));
        args.push_back("--profile");
        std::ostringstream out, err;
        const int status = rovaimport_run(args, out, err);
        return run_output{status, out.str(), err.str()};
    };
    const run_output made = import({tmp.file("new/line/p.txt"), "--form", tmp.file("new/line/f.crd")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out.substr(0, made.out.find('\n')), tmp.file("new/line") + ": the folder did not exist and was made");
    EXPECT_TRUE(std::filesystem::exists(tmp.file("new/line/A.crd")));
    EXPECT_TRUE(std::filesystem::exists(tmp.file("new/line/p.txt")));

    const run_output not_a_folder = import({tmp.file("plain/sub/p.txt")});
    EXPECT_EQ(not_a_folder.status, 1);
    EXPECT_EQ(not_a_folder.out, "");
    EXPECT_NE(not_a_folder.err.find("rovaimport: the folder " + tmp.file("plain/sub") +
                                    " of the profile file does not exist and cannot be made"),
              std::string::npos)
        << not_a_folder.err;

    // The form file's folder does not exist: the folder made for the profile goes again.
    const run_output form_refused = import({tmp.file("other/deeper/p.txt"), "--form", tmp.file("none/f.crd")});
    EXPECT_EQ(form_refused.status, 1);
    EXPECT_EQ(form_refused.out, "");
    EXPECT_FALSE(std::filesystem::exists(tmp.file("other")));
    EXPECT_EQ(tmp.names(), (std::vector<std::string>{"new", "p.csv", "plain"}));
}

}  // namespace
