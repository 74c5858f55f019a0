// SPDX-License-Identifier: Apache-2.0
// Whole runs in-process: a fixture report, typed answers, and the tables and
// the plot-description file written in a fresh temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "free_format.h"
#include "run.h"
#include "test_util.h"

struct run_result {
    int status = 0;
    std::string out, err;
};

// The folder's path goes to rovagrf_run as the place for outp1.dat, outp2.dat and outp3.dat, while
// the names in args are passed on unchanged. Tests therefore give full paths for the report and
// the description.
static run_result run_with(const temp_folder& folder, const std::vector<std::string>& args,
                           const std::string& answers)
{
    std::istringstream in(answers);
    std::ostringstream out, err;
    console c{in, out, err};
    run_result r;
    r.status = rovagrf_run(args, folder.path, c);
    r.out = out.str();
    r.err = err.str();
    return r;
}

// The report stays where the fixtures are and the description goes to the temporary folder. Tests
// that alter, rename or link a report write their own copy and call run_with instead.
static run_result run_report(const temp_folder& folder, const std::string& report,
                             const std::string& answers)
{
    return run_with(folder, {golden_path(report), folder.file("rova.grf")}, answers);
}

// The (x, y) points of a table, read back free format.
static std::vector<std::pair<float, float>> table_points(const std::string& path)
{
    text_file f = open_text_file(path);
    std::vector<std::pair<float, float>> points;
    // read_free takes two numbers and moves f.next past what it used, which is what ends this
    // loop. A table without lines gives an empty vector, which end_of_input_at_each_question
    // counts as 0 points.
    while (f.next < static_cast<int>(f.lines.size())) {
        std::vector<float> v = read_free(f, 2, "a point");
        points.emplace_back(v[0], v[1]);
    }
    return points;
}

static void expect_same_bytes(const std::string& golden, const std::string& path)
{
    std::string expected = read_file(golden_path(golden));
    std::string got = read_file(path);
    // An empty golden text would equal an empty output, so it fails here first. ASSERT leaves this
    // helper but not the calling test, which goes on with its next statement.
    ASSERT_FALSE(expected.empty()) << golden;
    EXPECT_EQ(first_difference(got, expected), "") << path << " differs from " << golden;
}

TEST(rovagrf_run, type3_five_layers_with_empty_layout_answers)
{
    temp_folder folder;
    // Four axis answers come first: x from 1 to 1000, y from 10 to 1000. The three empty lines
    // then accept the defaults for the origin, the x length and the y length.
    run_result r = run_report(folder, "type3_5layers.crd", "1\n1000\n10\n1000\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Typed answers are not echoed into the output stream, so no line break follows a question and
    // the next one starts right after the colon. The whole text is compared, so a changed blank in
    // a prompt fails here.
    EXPECT_EQ(r.out,
              "Number of Layer in your data file is 5\n"
              "Input Your X-axis minimum value(m) :"
              "Input Your X-axis maximum value(m)  :"
              "Input Your Y-axis minimum value(ohm-m)  :"
              "Input Your Y-axis maximum value(ohm-m)  :"
              "Input Your Physical Origin Point :\n<default X = 2.5, Y = 2.5 > :"
              "Input Your Physical X-axis Length :\n<default X-Length = 6.0 > :"
              "Input Your Physical Y-axis Length :\n<default Y-Length = 5.0 > :");
    expect_same_bytes("type3_5layers_outp1.dat", folder.file("outp1.dat"));
    expect_same_bytes("empty_answers.grf", folder.file("rova.grf"));

    using points = std::vector<std::pair<float, float>>;
    // The pairs are compared exactly, without a tolerance. This works because a table value such
    // as 45.5 is read back to the same float as the literal in the test.
    EXPECT_EQ(table_points(folder.file("outp2.dat")),
              (points{{1.5f, 20}, {2, 45.5f}, {3, 80}, {5, 150}, {10, 400}, {20, 300},
                      {50, 120}, {100, 60}}));
    EXPECT_EQ(table_points(folder.file("outp3.dat")),
              (points{{1.5f, 21.5f}, {2, 44.1f}, {3, 83.25f}, {5, 149.9f}, {10, 390.7f},
                      {20, 310.2f}, {50, 118.33f}, {100, 61.9f}}));
}

// Two layers, observed values in exponent form and marks after the numbers
// of a row: the values are read, the marks passed over.
TEST(rovagrf_run, two_layers_exponent_fields_and_marks)
{
    temp_folder folder;
    run_result r = run_report(folder, "type3_2layers_marks.crd", "1\n4000\n10\n200000\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "Number of Layer in your data file is 2");
    using points = std::vector<std::pair<float, float>>;
    EXPECT_EQ(table_points(folder.file("outp2.dat")),
              (points{{1.5f, 80}, {100, 2500}, {1000, 81000}, {4000, 130000}}));
    EXPECT_EQ(table_points(folder.file("outp3.dat")),
              (points{{1.5f, 80.1f}, {100, 2400}, {1000, 80000}, {4000, 125000}}));
    // Two layers give four points that draw a step: 80 from the x minimum 1 to the boundary at 4,
    // then 150000 from that same depth to the x maximum 4000. The repeated depth makes the
    // vertical edge.
    EXPECT_EQ(table_points(folder.file("outp1.dat")),
              (points{{1, 80}, {4, 80}, {4, 150000}, {4000, 150000}}));
}

TEST(rovagrf_run, dipole_dipole_x_is_the_mean_of_outer_and_inner)
{
    temp_folder folder;
    run_result r = run_report(folder, "type2_dipole.crd", "1\n1000\n10\n1000\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The x value is the sum of the two distances times 0.5, so a row with 50.00 and 10.00 is
    // plotted at 30. The observed value 120 and the calculated 118.5 share the same x of 20.
    EXPECT_EQ(table_points(folder.file("outp2.dat"))[0], std::make_pair(20.0f, 120.0f));
    EXPECT_EQ(table_points(folder.file("outp3.dat"))[0], std::make_pair(20.0f, 118.5f));
}

TEST(rovagrf_run, ten_layers_give_twenty_model_lines)
{
    temp_folder folder;
    run_result r = run_report(folder, "type1_10layers.crd", "0.5\n500\n10\n100\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Number of Layer in your data file is 10\n", 0), 0u) << r.out;
    std::vector<std::pair<float, float>> model = table_points(folder.file("outp1.dat"));
    // A layer takes two points, its upper and its lower end. Counting from 0, point 17 closes the
    // ninth layer and point 18 opens the tenth, so both lie at depth 40 while the resistivity
    // steps from 90 to 100. The outer ends, 0.5 and 500, are the typed x limits.
    ASSERT_EQ(model.size(), 20u);
    EXPECT_EQ(model.front(), std::make_pair(0.5f, 10.0f));
    EXPECT_EQ(model[17], std::make_pair(40.0f, 90.0f));
    EXPECT_EQ(model[18], std::make_pair(40.0f, 100.0f));
    EXPECT_EQ(model.back(), std::make_pair(500.0f, 100.0f));
}

// Refused axis answers get the bound and the same question again.
TEST(rovagrf_run, axis_answers_out_of_bounds_are_asked_again)
{
    // The bound itself is accepted: in the first row 0, -1 and 1.6 are refused and 1.5 ends the
    // question, and in the second 99.9 is refused and 100 taken. In the third row the y bounds
    // come from the layers, as their range of 5 to 1000 is wider than the observed 20 to 400; 10
    // and 500 are refused, 5 and 1000 accepted. The remaining lines answer the later questions so
    // that the run can finish with status 0.
    struct row { const char* report; const char* answers; const char* expected_out; } rows[] = {
        // x minimum: above 0, not above the smallest x (1.5) nor the first depth (2)
        {"type3_5layers.crd", "0\n-1\n1.6\n1.5\n100\n20\n1000\n\n\n\n",
         "Input Your X-axis minimum value(m) :Sorry you must input value lower than : 1.5\n"
         "Input Your X-axis minimum value(m) :Sorry you must input value lower than : 1.5\n"
         "Input Your X-axis minimum value(m) :Sorry you must input value lower than : 1.5\n"
         "Input Your X-axis minimum value(m) :"
         "Input Your X-axis maximum value(m)  :"},
        // x maximum: not below the largest x (100); the deepest depth (30) plays no part
        {"type3_5layers.crd", "1\n99.9\n100\n20\n1000\n\n\n\n",
         "Input Your X-axis maximum value(m)  :Sorry you must input value greater than : 100.0\n"
         "Input Your X-axis maximum value(m)  :Input Your Y-axis minimum"},
        // observed 20 to 400, layer resistivities 5 to 1000
        {"type3_low_rho.crd", "1\n1000\n10\n5\n500\n1000\n\n\n\n",
         "Input Your Y-axis minimum value(ohm-m)  :Sorry you must input value lower than : 5.0\n"
         "Input Your Y-axis minimum value(ohm-m)  :"
         "Input Your Y-axis maximum value(ohm-m)  :Sorry you must input value greater than : "
         "1000.0\n"
         "Input Your Y-axis maximum value(ohm-m)  :Input Your Physical"},
    };
    for (const row& r : rows) {
        temp_folder folder;
        run_result result = run_report(folder, r.report, r.answers);
        EXPECT_EQ(result.status, 0) << r.answers << result.err;
        // The expected text is searched for as one piece of the output, so a row pins the order of
        // refusals and questions around one axis and leaves the rest of the dialogue open.
        EXPECT_NE(result.out.find(r.expected_out), std::string::npos) << result.out;
    }
}

TEST(rovagrf_run, x_maximum_below_the_deepest_depth_ends_the_model_there)
{
    temp_folder folder;
    run_result r = run_report(folder, "type3_5layers.crd", "1\n100\n20\n1000\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The last model point takes its x from the typed maximum, here 100, and its resistivity from
    // the bottom layer, here 1000.
    EXPECT_EQ(table_points(folder.file("outp1.dat")).back(), std::make_pair(100.0f, 1000.0f));
}

TEST(rovagrf_run, not_a_number_is_discarded_and_asked_again)
{
    temp_folder folder;
    // The x maximum is asked three times: "1e3x" is refused with a message, the blank line is
    // passed over without one, and 1000 is taken. Axis questions have no default, unlike the
    // layout questions, where a blank line is an answer. That is why three questions go with a
    // single message for this axis.
    run_result r = run_report(folder, "type3_5layers.crd", "one\n1\n1e3x\n\n1000\n10\n1000\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "rovagrf: \"one\" is not a number; the answer is asked again\n"
              "rovagrf: \"1e3x\" is not a number; the answer is asked again\n");
    EXPECT_NE(r.out.find("Input Your X-axis minimum value(m) :Input Your X-axis minimum value(m) :"
                         "Input Your X-axis maximum value(m)  :Input Your X-axis maximum value(m)  :"
                         "Input Your X-axis maximum value(m)  :Input Your Y-axis"),
              std::string::npos)
        << r.out;
    // Discarded answers leave no trace, as the description equals the one from a run without
    // mistakes.
    expect_same_bytes("empty_answers.grf", folder.file("rova.grf"));
}

// The input ending at a question ends the run with status 1; what was
// written before the question stays as it was.
TEST(rovagrf_run, end_of_input_at_each_question)
{
    // The model table grows with the answers. The x minimum allows 9 of the 10 points of five
    // layers, and the last point waits for the x maximum. The description appears once all four
    // axis limits are known, before the layout questions. The origin needs two numbers, so a lone
    // 3 still counts as ended before the origin, while a blank line takes the default for both.
    struct row { const char* answers; const char* what; std::size_t model_lines; bool description; } rows[] = {
        {"", "the X-axis minimum value", 0, false},
        {"1\n", "the X-axis maximum value", 9, false},
        {"1\n1000\n", "the Y-axis minimum value", 10, false},
        {"1\n1000\n10\n", "the Y-axis maximum value", 10, false},
        {"1\n1000\n10\n1000\n", "the physical origin point", 10, true},
        {"1\n1000\n10\n1000\n3\n", "the physical origin point", 10, true},
        {"1\n1000\n10\n1000\n\n", "the physical X-axis length", 10, true},
        {"1\n1000\n10\n1000\n\n\n", "the physical Y-axis length", 10, true},
    };
    for (const row& r : rows) {
        temp_folder folder;
        run_result result = run_report(folder, "type3_5layers.crd", r.answers);
        EXPECT_EQ(result.status, 1) << r.answers;
        EXPECT_EQ(result.err, std::string("rovagrf: input ended before ") + r.what + " was given\n");
        EXPECT_EQ(table_points(folder.file("outp1.dat")).size(), r.model_lines) << r.answers;
        EXPECT_EQ(folder.has("rova.grf"), r.description) << r.answers;
        if (r.description) {
            EXPECT_EQ(lines_of(read_file(folder.file("rova.grf"))).size(), 23u);
        }
    }
}

TEST(rovagrf_run, wrong_argument_count_shows_the_usage_box)
{
    // Two arguments are the accepted count, so the cases are none, one too few and one too many.
    // The box goes to the output stream, not to the error stream.
    for (std::vector<std::string> args : {std::vector<std::string>{},
                                          std::vector<std::string>{"a.crd"},
                                          std::vector<std::string>{"a", "b", "c"}}) {
        temp_folder folder;
        run_result r = run_with(folder, args, "");
        EXPECT_EQ(r.status, 1);
        std::vector<std::string> lines = lines_of(r.out);
        ASSERT_EQ(lines.size(), 9u) << r.out;
        EXPECT_EQ(lines[0], "       +------------------------------------------+");
        EXPECT_EQ(lines[2], "       | Usage:> ROVAGRF <output_ROVA> <file_grf> |");
        EXPECT_EQ(lines[6], "       | file : ROVA092.HWP using HWP program     |");
        EXPECT_EQ(lines[8], lines[0]);
        // Seven blanks and a frame of 44 characters make 51, which puts the frame's edges at
        // positions 7 and 50. The box stays straight only if all nine lines keep this width.
        for (const std::string& line : lines) {
            EXPECT_EQ(line.size(), 51u) << line;
            EXPECT_EQ(line.substr(0, 7), "       ") << line;
        }
        EXPECT_EQ(lines[7][7], '|');
        EXPECT_EQ(lines[7][50], '|');
        EXPECT_FALSE(folder.has("outp1.dat"));
    }
}

TEST(rovagrf_run, another_tag_ends_before_any_table_exists)
{
    temp_folder folder;
    run_result r = run_report(folder, "sounding_tag.crd", "1\n1000\n10\n1000\n\n\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " It may be some error to set output_file of ROVA\n"
                     " You must check your output_file of ROVA \n");
    // The tag is checked before the tables are created, so a wrong report leaves no empty files
    // behind.
    EXPECT_FALSE(folder.has("outp1.dat") || folder.has("outp2.dat") || folder.has("outp3.dat"));
    EXPECT_FALSE(folder.has("rova.grf"));
}

// Reports that cannot be plotted end with a message naming the file (and the
// line where there is one), status 1, before any axis question.
TEST(rovagrf_run, unusable_reports)
{
    // A null in err_part or out means that this stream is not compared for the row. The unusable
    // array type is reported on the output stream after the layer count, whereas the other rows
    // expect a single message on the error stream. The measurement limit is 250, which the 256 of
    // too_many.crd exceed.
    struct row { const char* report; const char* err_part; const char* out; } rows[] = {
        {"bad_type.crd", nullptr,
         "Number of Layer in your data file is 5\nThere may be some errors in setting array type\n"},
        {"no_data.crd", "no_data.crd, line 14: the report holds no measurements", nullptr},
        {"too_many.crd", "too_many.crd, line 14: 256 measurements, more than the 250", nullptr},
        {"asterisks.crd", "asterisks.crd, line 20: expected a number for measurement 2 of 2, "
                          "found \"********\"", nullptr},
        {"missing.crd", "missing.crd: cannot be opened", nullptr},
    };
    for (const row& r : rows) {
        temp_folder folder;
        run_result result = run_report(folder, r.report, "1\n1000\n10\n1000\n\n\n\n");
        EXPECT_EQ(result.status, 1) << r.report;
        EXPECT_EQ(result.out.find("Input Your"), std::string::npos) << result.out;
        if (r.out) {
            EXPECT_EQ(result.out, r.out);
        }
        if (r.err_part) {
            EXPECT_EQ(result.err.rfind("rovagrf: ", 0), 0u) << result.err;
            EXPECT_NE(result.err.find(r.err_part), std::string::npos) << result.err;
            EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
        }
        EXPECT_FALSE(folder.has("rova.grf"));
    }
}

TEST(rovagrf_run, truncated_report_names_the_file_and_where_it_ended)
{
    temp_folder folder;
    std::vector<std::string> lines = lines_of(read_file(golden_path("type3_5layers.crd")));
    for (std::size_t keep : {1u, 5u, 10u, 13u, 20u}) {
        std::string text;
        for (std::size_t i = 0; i < keep; ++i) text += lines[i] + "\r\n";
        write_file(folder.file("short.crd"), text);
        run_result r = run_with(folder, {folder.file("short.crd"), folder.file("rova.grf")},
                                "1\n1000\n10\n1000\n\n\n\n");
        EXPECT_EQ(r.status, 1) << keep;
        EXPECT_NE(r.err.find("short.crd ended at line " + std::to_string(keep)), std::string::npos)
            << r.err;
    }
}

// A layer table of one row, depth 0, leaves no x minimum that could be
// accepted: the run ends instead of asking without end.
TEST(rovagrf_run, no_acceptable_minimum_ends_the_run)
{
    temp_folder folder;
    std::vector<std::string> lines = lines_of(read_file(golden_path("type3_5layers.crd")));
    lines.erase(lines.begin() + 8, lines.begin() + 12);  // layer rows 2 to 5
    // Index 7 is the first layer row and lies before the erased range, so it is still in place.
    // Its depth of 0 becomes the upper bound of the x minimum, which must also be above 0, so no
    // number can meet both conditions. The answer 1 is there but is not asked for.
    lines[7] = "    1         0.000       100.000";
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    write_file(folder.file("half_space.crd"), text);
    run_result r = run_with(folder, {folder.file("half_space.crd"), folder.file("rova.grf")}, "1\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Input Your"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("half_space.crd: no X-axis minimum can be accepted"), std::string::npos)
        << r.err;
}

// An observed value of 0 leaves no y minimum that could be accepted.
TEST(rovagrf_run, no_acceptable_y_minimum_ends_the_run)
{
    temp_folder folder;
    std::string text = read_file(golden_path("type3_5layers.crd"));
    std::size_t at = text.find("     20.00      21.50");
    // Both texts are 21 characters long, so the columns keep their places. If the fixture no
    // longer held the row, at would be npos and replace would throw, failing the test instead of
    // running it on an unchanged report. The y bound is tested before the x questions too, so the
    // typed 1 and 1000 go unused.
    text.replace(at, 21, "      0.00      21.50");
    write_file(folder.file("zero_observed.crd"), text);
    run_result r = run_with(folder, {folder.file("zero_observed.crd"), folder.file("rova.grf")},
                            "1\n1000\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Input Your"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("zero_observed.crd: no Y-axis minimum can be accepted"), std::string::npos)
        << r.err;
}

TEST(rovagrf_run, long_file_names_are_used_whole)
{
    temp_folder folder;
    std::string report = folder.file("an_interpretation_report_with_a_long_name.crd");
    std::string description = folder.file("plot_description_with_a_long_name.grf");
    write_file(report, read_file(golden_path("type3_5layers.crd")));
    run_result r = run_with(folder, {report, description}, "1\n1000\n10\n1000\n\n\n\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // A shortened description name would leave this path without the expected content, and a
    // shortened report name would already have failed to open.
    expect_same_bytes("empty_answers.grf", description);
}

TEST(rovagrf_run, description_that_cannot_be_created)
{
    temp_folder folder;
    // The folder "no" does not exist, so the file cannot be created in it. This is found before
    // the questions, although the description itself is written after the fourth axis answer, so
    // the user does not type answers in vain and no table is left.
    run_result r = run_with(folder, {golden_path("type3_5layers.crd"), folder.file("no/such.grf")},
                            "1\n1000\n10\n1000\n\n\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no/such.grf: cannot be created"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Input Your"), std::string::npos) << r.out;
    EXPECT_FALSE(folder.has("outp1.dat"));
}

// Empty names and folders are called so, before any question.
TEST(rovagrf_run, empty_names_and_folders)
{
    temp_folder folder;
    const std::string report = golden_path("type3_5layers.crd");
    // A row spoils one of the two names and keeps the other usable, so the message shows which
    // check fired. The rows can share one folder because none of them may write to it.
    struct row { std::vector<std::string> args; std::string err; } rows[] = {
        {{"", folder.file("rova.grf")}, "rovagrf: the report file name is empty\n"},
        {{report, ""}, "rovagrf: the plot-description file name is empty\n"},
        {{folder.path, folder.file("rova.grf")}, "rovagrf: " + folder.path + ": is a folder, not a file\n"},
        {{report, folder.path}, "rovagrf: " + folder.path + ": cannot be created: it is a folder\n"},
    };
    for (const row& r : rows) {
        run_result result = run_with(folder, r.args, "1\n1000\n10\n1000\n\n\n\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, r.err);
        EXPECT_EQ(result.out.find("Input Your"), std::string::npos) << result.out;
        EXPECT_FALSE(folder.has("outp1.dat"));
    }
}

// An output that is the report itself (by its name, a symbolic or a hard
// link, or a report that carries a table's name in the tables' folder) is
// refused before any question and before any file is written: the report
// stays whole.
TEST(rovagrf_run, an_output_that_is_the_report_is_refused)
{
    const std::string report = read_file(golden_path("type3_5layers.crd"));
    // The first three rows reach the report through the description, under its own name or through
    // a link. The last three place the report where a table would be written, while the
    // description is harmless. Comparing names would not catch the links.
    struct row { const char* report_name; const char* description; const char* link; } rows[] = {
        {"r.rep", "r.rep", nullptr},
        {"r.rep", "sym.grf", "symbolic"},
        {"r.rep", "hard.grf", "hard"},
        {"outp1.dat", "rova.grf", nullptr},
        {"outp2.dat", "rova.grf", nullptr},
        {"outp3.dat", "rova.grf", nullptr},
    };
    for (const row& r : rows) {
        temp_folder folder;
        // The report has to exist before the links, since a hard link needs an existing file. The
        // symbolic link holds the bare name, which is resolved from the folder the link is in.
        write_file(folder.file(r.report_name), report);
        if (r.link && std::string(r.link) == "symbolic")
            std::filesystem::create_symlink(r.report_name, folder.file(r.description));
        if (r.link && std::string(r.link) == "hard")
            std::filesystem::create_hard_link(folder.file(r.report_name), folder.file(r.description));
        run_result result = run_with(folder, {folder.file(r.report_name), folder.file(r.description)},
                                     "1\n1000\n10\n1000\n\n\n\n");
        EXPECT_EQ(result.status, 1) << r.report_name << " " << r.description;
        EXPECT_EQ(read_file(folder.file(r.report_name)), report) << r.report_name;
        EXPECT_EQ(result.out.find("Input Your"), std::string::npos) << result.out;
        // The message names the report by the path that was passed in, even when the description
        // reached it through a link.
        EXPECT_NE(result.err.find("is the report " + folder.file(r.report_name)), std::string::npos)
            << result.err;
        EXPECT_EQ(lines_of(result.err).size(), 1u) << result.err;
    }
}

// A description named as one of the tables would replace that table.
TEST(rovagrf_run, a_description_that_is_a_table_is_refused)
{
    temp_folder folder;
    for (const char* table : {"outp1.dat", "outp3.dat"}) {
        // A normal run comes first so that the table exists when its name is given as the
        // description. The second pass of the loop repeats it in the same folder and replaces the
        // tables of the first.
        run_result r = run_report(folder, "type3_5layers.crd", "1\n1000\n10\n1000\n\n\n\n");
        ASSERT_EQ(r.status, 0) << r.err;  // the tables exist now
        r = run_with(folder, {golden_path("type3_5layers.crd"), folder.file(table)},
                     "1\n1000\n10\n1000\n\n\n\n");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "rovagrf: " + folder.file(table) +
                             ": the plot-description file is the plot table " + folder.file(table) +
                             "; it would replace it (give another name)\n");
        EXPECT_EQ(r.out.find("Input Your"), std::string::npos) << r.out;
    }
    temp_folder fresh;  // no table yet: the names alone tell
    // With no file on disk there is nothing to compare but the paths, and the extra "/./" makes
    // the two spellings differ. The check must see that both lead to the same place.
    run_result r = run_with(fresh, {golden_path("type3_5layers.crd"), fresh.path + "/./outp2.dat"},
                            "1\n1000\n10\n1000\n\n\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is the plot table"), std::string::npos) << r.err;
    EXPECT_FALSE(fresh.has("outp1.dat"));
}

// Values whose plot position single precision cannot hold are refused with
// the row, instead of being written as 0.0 and asked about without end.
TEST(rovagrf_run, values_beyond_single_precision_are_refused)
{
    temp_folder folder;
    std::string text = read_file(golden_path("type2_dipole.crd"));
    std::size_t at = text.find("     50.00      10.00");
    // Both numbers fit in single precision, whose largest value is about 3.4e38, but their sum of
    // 5.9e38 does not. The new text is shorter than the old one, which free-format reading allows.
    // The row is the second of three, as the message says.
    text.replace(at, 21, " 3e38 2.9e38");
    write_file(folder.file("huge.crd"), text);
    run_result r = run_with(folder, {folder.file("huge.crd"), folder.file("rova.grf")},
                            "1\n1000\n10\n1000\n\n\n\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out.find("Input Your"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("huge.crd, line 18: measurement 2 of 3: the x value (3e+38 + 2.9e+38) * "
                         "0.5 is beyond single precision"),
              std::string::npos)
        << r.err;
}
